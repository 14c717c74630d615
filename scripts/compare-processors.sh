#!/usr/bin/env bash
# Plays the same levels with the automatic player on x86-64 (build/) and on arm64 (build-arm64/,
# under qemu-user) and compares how each run ends: the scene it ends in, the saved level record
# (wins and stars), then what else differs: the frame of the win, the coins, how many objects of
# the two dumps. Debian's arm64 Bullet is built with fused multiply-adds (our code is not, see
# CMakeLists.txt), so bodies in flight part by a few ulps after the first collisions and the
# score, and with it the coins, can differ while the quest and its stars do not.
# Usage: scripts/compare-processors.sh [SET:LEVEL ...]   (default: five city and two jungle levels)
# Exits 1 when the ending scene or the saved level record differs.
set -euo pipefail
cd "$(dirname "$0")/.."
levels=("$@")
[ ${#levels[@]} -gt 0 ] || levels=(city:1 city:2 city:5 city:7 city:9 jungle:1 jungle:2)
seconds=${COMPARE_SECONDS:-75}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {  # run ARCH SET LEVEL
  local arch=$1 set=$2 level=$3 scene=STOMRAX prefix=() bin=build/stomrax
  [ "$set" = jungle ] && scene=jungle
  if [ "$arch" = arm64 ]; then prefix=(qemu-aarch64); bin=build-arm64/stomrax; fi
  mkdir -p "$out/$arch-$set-$level"
  "${prefix[@]}" "$bin" --headless --scene "$scene" --set "$set" --level "$level" --autoplay --seed 1 \
    --seconds "$seconds" --data-dir "$out/$arch-$set-$level" --log "$out/$arch-$set-$level.log" \
    --dump "$out/$arch-$set-$level.json" >/dev/null 2>&1
}

failed=0
for entry in "${levels[@]}"; do
  set=${entry%%:*} level=${entry##*:}
  run x86-64 "$set" "$level" &
  run arm64 "$set" "$level" &
  wait
  python3 - "$out/x86-64-$set-$level" "$out/arm64-$set-$level" "$set $level" <<'EOF' || failed=1
import json, re, sqlite3, sys
a, b, name = sys.argv[1], sys.argv[2], sys.argv[3]

def outcome(run):
    dump = json.load(open(run + ".json"))
    log = open(run + ".log").read()
    prefs = {}
    db = sqlite3.connect(run + "/prefs.db")
    for table, in db.execute("select name from sqlite_master where type='table'"):
        for row in db.execute(f"select * from {table}"):
            prefs[f"{table}:{row[0]}"] = row[1:]
    won = re.search(r"autoplay: pressed Next \(frame (\d+)\)", log)
    record = {k: v for k, v in prefs.items() if "LevelData" in k}
    rest = {"won at frame": won.group(1) if won else None,
            "coins": (prefs.get("store_funds:coins") or [None])[0]}
    return {"scene": dump["scene"], "record": record}, rest, dump

oa, ra, da = outcome(a)
ob, rb, db = outcome(b)
paths_a = {o["path"]: o for o in da["objects"]}
paths_b = {o["path"]: o for o in db["objects"]}
differing = sum(1 for p in paths_a if paths_b.get(p) != paths_a[p]) + sum(1 for p in paths_b if p not in paths_a)
same = oa == ob
print(f"{name}: {'same outcome' if same else 'OUTCOMES DIFFER'}; {differing} of {len(paths_a)} dumped objects differ")
print(f"  ends in {oa['scene']}, won at frame {ra['won at frame']} / {rb['won at frame']}, coins {ra['coins']} / {rb['coins']} (x86-64 / arm64)")
for key in oa:
    if oa[key] != ob[key]:
        print(f"  {key}: x86-64 {oa[key]!r}\n  {' ' * len(key)}  arm64  {ob[key]!r}")
sys.exit(0 if same else 1)
EOF
done
exit $failed
