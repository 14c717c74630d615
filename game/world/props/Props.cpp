/*
 * Handles the destruction of props, the sounds of hitting them and the burning of objects.
 * DestroyProp heals the player and then starts DestroyNow, which shatters and pays before its wait
 * and drops the collider after it. PlaySound lets impactOf choose the clip list and volume from a
 * name; Awake and OnDestroy maintain the shared ins pointer. Burning is separate and keeps its own
 * list of colliders already lit.
 */
#include "game/world/props/Props.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "game/combat/StatusC.h"
#include "game/play/QuestManager.h"
#include "platform/MeshExplosion.h"

namespace sx {
SX_COMPONENT(PropsDestroyer);
SX_COMPONENT(SoundManager);
SX_COMPONENT(burnObjects);

namespace {
// Callers add in 64 bits and clamp here, so a score of 2147483647 plus 5 stays at 2147483647
// instead of overflowing.
int saturate(int64_t v) { return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())); }
}  // namespace

// ---- PropsDestroyer -------------------------------------------------------------------------

void PropsDestroyer::describe(Describe<PropsDestroyer>& d) {
  d.SX_FIELD(destroyWithAttack)
      .SX_FIELD(popUp)
      .SX_FIELD(Gain)
      .SX_FIELD(gainTolerance)
      .SX_FIELD(Player)
      .SX_FIELD(QM)
      .SX_FIELD(statusC)
      .SX_OP(DestroyProp);
}

void PropsDestroyer::validate(const PropsDestroyer& p, LoadContext& ctx) {
  if (p.gainTolerance >= 0) return;
  LoadContext::Scope s(ctx, "gainTolerance");
  ctx.failMessage("must not be negative");
}

// Whatever tag the editor gave it, bodies and attacks know a prop by this one.
void PropsDestroyer::Awake() { gameObject()->tag = "Props"; }

void PropsDestroyer::Start() {
  Player = engine().findWithTag("Player");
  QM = QuestManager::ins;
}

void PropsDestroyer::DestroyProp(bool explode) {
  // The lookup is repeated until it succeeds; without a player or status the heal is skipped, but
  // the destruction goes on.
  if (!statusC && Player) statusC = Player->getComponent<StatusC>();
  // The heal is 1 or 2 points, as the upper bound is excluded; at 99 of 100 a roll of 2 is cut to
  // 100.
  if (StatusC* s = statusC.get(); s && s->health < s->maxHealth) {
    // A small heal per smashed prop, never past the maximum the health bar shows.
    s->health = std::min(s->maxHealth, saturate(int64_t(s->health) + engine().random().range(1, 3)));
  }
  startRoutine(DestroyNow(explode));
}

Routine PropsDestroyer::DestroyNow(bool explode) {
  if (explode) MeshExplosion::of(engine()).Shatter(*gameObject());
  if (popUp) {
    if (!QM) QM = QuestManager::ins;  // a prop made after the driver's start looks again
    if (QM) {
      // The upper bound is excluded: Gain 10 with tolerance 7 pays 3 to 16. A tolerance of 0 skips
      // the roll, whose range would be empty, and pays exactly Gain.
      int spread = gainTolerance > 0 ? engine().random().range(-gainTolerance, gainTolerance) : 0;
      // The additions run left to right, so the one cast keeps the whole sum in 64 bits.
      QM->currentScore = saturate(int64_t(QM->currentScore) + Gain + spread);
    }
  }
  // A box collider is the one kind switched off here; without one there is nothing to wait for.
  if (!getComponent<BoxCollider>()) co_return;
  co_await seconds(kColliderSeconds);
  // Looked up again because the collider may have been removed during the wait, which would leave
  // an earlier pointer dangling.
  if (BoxCollider* box = getComponent<BoxCollider>()) box->setEnabled(false);
}

// ---- SoundManager ---------------------------------------------------------------------------

void SoundManager::describe(Describe<SoundManager>& d) {
  d.SX_FIELD(MetalSound)
      .SX_FIELD(metalsVol)
      .SX_FIELD(WoodSound)
      .SX_FIELD(woodsVol)
      .SX_FIELD(GrassSound)
      .SX_FIELD(grassVol)
      .SX_FIELD(BuildingHitSound)
      .SX_FIELD(buildingHitVol)
      .SX_FIELD(AS)
      .SX_OP(PlaySound);
}

SoundManager::Impact SoundManager::impactOf(std::string_view name) {
  auto any = [&](std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return name.find(w) != name.npos; });
  };
  // A lower-case "s" right before a digit: numbered street signs and stalls ("s3", "posts12").
  auto sDigit = [&] {
    for (size_t i = 0; i + 1 < name.size(); ++i)
      if (name[i] == 's' && std::isdigit(static_cast<unsigned char>(name[i + 1]))) return true;
    return false;
  };
  // Words match anywhere in the name and the first group that matches wins, so "bench_light" is
  // wood although "light" is a metal word.
  if (any({"bench", "chair", "chaise", "fence", "firewood", "table", "welcome", "sale"})) return Impact::Wood;
  // "streetlight" is metal although it also contains "tree", and "houses2" is metal through its
  // "s2" before "house" is tried.
  if (any({"trash", "swing", "post", "umbrella", "chevrolet", "basketball", "grill", "light", "booth"}) || sDigit())
    return Impact::Metal;
  if (any({"bush", "flower", "flowerbed", "tree"})) return Impact::Grass;
  if (any({"house"})) return Impact::Building;
  return Impact::None;
}

void SoundManager::Awake() {
  AS = getComponent<AudioSource>();
  ins = this;
}

void SoundManager::OnDestroy() {
  // Another manager may have taken over ins since; destroying the older one must not clear it.
  if (ins.get() == this) ins = nullptr;
}

void SoundManager::PlaySound(const std::string& name) {
  AudioSource* source = AS.get();
  if (!source) return;
  const std::vector<Asset<AudioClip>>* clips = nullptr;
  float volume = 1;
  switch (impactOf(name)) {
    case Impact::Metal: clips = &MetalSound, volume = metalsVol; break;
    case Impact::Wood: clips = &WoodSound, volume = woodsVol; break;
    case Impact::Grass: clips = &GrassSound, volume = grassVol; break;
    case Impact::Building: clips = &BuildingHitSound, volume = buildingHitVol; break;
    case Impact::None: return;
  }
  // An empty list would leave the random index below with no valid value.
  if (clips->empty()) return;
  const Asset<AudioClip>& clip = (*clips)[size_t(engine().random().range(0, int(clips->size())))];
  source->PlayOneShot(clip, volume);
}

// ---- burnObjects ----------------------------------------------------------------------------

void burnObjects::OnTriggerEnter(Collider& other) {
  if (!other.compareTag("CanBurn")) return;
  // Drops entries whose colliders are gone, so the list does not grow with destroyed objects.
  std::erase_if(burnt_, [](const Ref<Collider>& c) { return !c; });
  if (std::any_of(burnt_.begin(), burnt_.end(), [&](const Ref<Collider>& c) { return c.get() == &other; })) return;
  burnt_.push_back(&other);
  if (firePrefab) engine().instantiatePooled(firePrefab, other.transform()->position(), firePrefab.rotation());
  other.isTrigger = false;
}

}  // namespace sx
