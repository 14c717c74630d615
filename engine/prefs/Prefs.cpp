/*
 * Answers reads of preferences, funds and purchase counts from maps in memory and writes changes
 * to an SQLite file, one transaction per commit. Opening checks the file's size, connects and
 * loads the tables; a damaged file is moved aside and a fresh one tried once, while other failures
 * leave the file alone and the store in memory only. Setters change a map entry and queue an
 * iterator to it once, commit writes the queued entries, and settle empties the queues only after
 * the database has accepted them. The queues need map iterators that survive inserts, and a queued
 * entry must stay in its map until its queue is emptied.
 */
#include "engine/prefs/Prefs.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "engine/log/Log.h"

namespace sx {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "prefs.db";
// Written only into a file whose user_version is still 0; another number is left as it is.
constexpr int kSchemaVersion = 1;
// Opening may wait for another instance of the game; a frame's commit never waits, it retries
// on the next frame instead.
constexpr int kOpenBusyMs = 2000;
// A database file is never shorter than its header.
constexpr std::uintmax_t kHeaderBytes = 100;
// Rows the game cannot use are logged one by one up to this many, then counted.
constexpr int kLoggedRows = 8;

// Stored in the prefs.type column.
enum PrefType : int { kTypeInt = 1, kTypeFloat = 2, kTypeString = 3 };

// Runs at each open, hence IF NOT EXISTS. BEGIN IMMEDIATE takes the write lock first, so two
// instances starting together create the tables one after the other. The value column has no
// declared type, so SQLite keeps each value in the storage class it was bound with, which load
// checks against the type column.
constexpr const char* kSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs("
    "  key TEXT NOT NULL PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS store_funds("
    "  currency TEXT NOT NULL PRIMARY KEY, amount INTEGER NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS store_purchases("
    "  product TEXT NOT NULL PRIMARY KEY, count INTEGER NOT NULL) WITHOUT ROWID;"
    "COMMIT;";

// Indexed by Prefs::Statement.
constexpr const char* kStatementSql[] = {
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "DELETE FROM prefs",
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
    "DELETE FROM prefs WHERE key = ?1",
    "INSERT INTO store_funds(currency, amount) VALUES(?1, ?2)"
    " ON CONFLICT(currency) DO UPDATE SET amount = excluded.amount",
    "INSERT INTO store_purchases(product, count) VALUES(?1, ?2)"
    " ON CONFLICT(product) DO UPDATE SET count = excluded.count",
};

// Comparing with == would see NaN as changed at each set and would miss a change from 0 to -0.
bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

int clampToInt(long long v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return int(v);
}

// The view points into the statement's row and ends with the next step or finalize, so callers
// copy it. The text is fetched before its length, as SQLite advises, so that the length is that of
// the UTF-8 form.
std::string_view columnText(sqlite3_stmt* stmt, int col) {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  if (!text) return {};
  return std::string_view(text, size_t(sqlite3_column_bytes(stmt, col)));
}

void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // The bound string lives in the cache until the statement is reset.
  sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_STATIC);
}

// Runs one statement and keeps the first column of its first row (for pragmas).
int query(sqlite3* db, const char* sql, std::string* first = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  // Copied now because finalize frees the row's text.
  if (rc == SQLITE_ROW && first) *first = std::string(columnText(stmt, 0));
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(stmt);
  return rc;
}

// Appends to the file name itself, giving "prefs.db-wal"; the / operator would name a child of it.
fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

}  // namespace

Prefs::Prefs(Log& log) : log_(log) {}

Prefs::~Prefs() { close(); }

fs::path Prefs::defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is invalid and must be ignored.
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "stomrax";
  // HOME comes next, then the user's entry in the password database, and the current folder if
  // neither gives a path.
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw && pw->pw_dir ? pw->pw_dir : ".";
  }
  return fs::path(home) / ".local" / "share" / "stomrax";
}

// --- open / close ---------------------------------------------------------------------------

bool Prefs::open(const fs::path& dataDir) {
  // Writes what an earlier store still has pending, then empties the cache, so values set before
  // open do not carry over into the new store.
  close();
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  file_ = dataDir / kFileName;
  if (ec) {
    log_.error("prefs: cannot create data folder " + dataDir.string() + ": " + ec.message() +
               "; preferences will not be saved");
    return false;
  }

  std::string why;
  Outcome outcome = checkSize(why);
  // A file already found to be cut must not reach SQLite, which would set up a new database in it.
  if (outcome == Outcome::Ok) outcome = connect(why);
  if (outcome == Outcome::Damaged) {
    // Moved while still open: closing the last connection would delete the -wal and -shm.
    fs::path movedTo;
    std::string moveError;
    const bool moved = moveAside(movedTo, moveError);
    disconnect();
    if (!moved) {
      log_.error("prefs: database " + file_.string() + " is damaged (" + why +
                 ") and could not be moved aside (" + moveError +
                 "); preferences will not be saved");
      return false;
    }
    log_.error("prefs: database " + file_.string() + " is damaged (" + why + "); moved it to " +
               movedTo.string() + " and started a fresh one");
    why.clear();
    // The path is vacant now, so this creates a new file. There is no second move: another failure
    // of either kind ends in the branch below.
    outcome = connect(why);
  }
  if (outcome != Outcome::Ok) {
    disconnect();
    log_.error("prefs: cannot open " + file_.string() + " (" + why +
               "); the file is left as it is and this run keeps preferences in memory only");
    return false;
  }
  return true;
}

// SQLite takes a file shorter than its header for a new database; ours is never that short
// unless it was cut, so it goes aside like any damaged one. An empty file is a new store,
// unless its write-ahead log holds the data (a run stopped before the first checkpoint).
Prefs::Outcome Prefs::checkSize(std::string& why) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file_, ec);
  if (ec) return Outcome::Ok;  // absent, or trouble that opening will name
  const std::uintmax_t wal = fs::file_size(withSuffix(file_, "-wal"), ec);
  // The second file_size call has overwritten ec, so it now speaks of the log: a missing one sets
  // it, and the size then means nothing.
  const bool walHolds = !ec && wal > 0;
  // Empty with no log is a new store, and 1 to 99 bytes is a cut file. Empty with a log, or 100
  // bytes and more, goes on to connect.
  if (size == 0 && !walHolds) {
    log_.warning("prefs: " + file_.string() + " is empty (0 bytes); starting a new store in it");
  } else if (size > 0 && size < kHeaderBytes) {
    why = "cut to " + std::to_string(size) + (size == 1 ? " byte" : " bytes");
    return Outcome::Damaged;
  }
  return Outcome::Ok;
}

void Prefs::close() {
  // The busy timeout is 0 once the store is open, so this last attempt does not wait for another
  // instance's lock.
  if (db_ && dirty() && !commit())
    log_.error("prefs: closing " + file_.string() + " with unsaved changes (" + lastError_ + ")");
  // Comes before clearCache because statements keep pointers to the strings last bound, which live
  // in the maps.
  disconnect();
  clearCache();
  failedCommits_ = 0;
}

Prefs::Outcome Prefs::classify(int rc) const {
  // Extended result codes carry the primary code in their low byte: 266, a failed read, becomes
  // 10, SQLITE_IOERR.
  switch (rc & 0xff) {
    // The file may be fine; the trouble is around it (locks, disk, memory, permissions).
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_PROTOCOL:
    // A file that cannot be opened (permissions, a folder in its place, a journal that cannot
    // be created) is not known to be damaged: it is never moved.
    case SQLITE_CANTOPEN:
      return Outcome::Failed;
    default:  // not a database, corrupt, unusable schema
      return Outcome::Damaged;
  }
}

// On failure the handle and the statements prepared so far stay in place, so the caller must call
// disconnect, after moving the file if it is damaged. The long busy timeout holds until load has
// succeeded.
Prefs::Outcome Prefs::connect(std::string& why) {
  auto fail = [&](int rc, std::string_view what) {
    // The message is read at once, since the next call on the connection may replace it. Without a
    // handle only the code's general text is available.
    why = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    return classify(rc);
  };

  int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) return fail(rc, "open");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kOpenBusyMs);

  // The first statement reads the header: a file that is not a database fails here.
  std::string mode;
  if ((rc = query(db_, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
    return fail(rc, "journal mode");
  if (mode != "wal")
    log_.warning("prefs: " + file_.string() + " runs in journal mode '" + mode + "', not WAL");
  // In WAL mode this skips the sync at each commit: a power cut may lose the latest commits but
  // does not corrupt the database.
  if ((rc = query(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, "synchronous");

  std::string check;
  if ((rc = query(db_, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, "quick check");
  // The first row is "ok" or the first problem found, which is enough to give the reason.
  if (check != "ok") {
    why = "quick check: " + check;
    return Outcome::Damaged;
  }

  if ((rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
    Outcome o = fail(rc, "schema");
    // A script that stops half way leaves its BEGIN open, and autocommit is off while it is. The
    // rollback comes after fail() so that the message is that of the first error.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return o;
  }
  std::string version;
  if ((rc = query(db_, "PRAGMA user_version", &version)) != SQLITE_OK) return fail(rc, "version");
  // A new database reports version 0.
  if (version == "0") {
    const std::string set = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    if ((rc = query(db_, set.c_str())) != SQLITE_OK) return fail(rc, "version");
  }

  // A table of ours with other columns or keys fails to prepare: that file is unusable.
  for (int i = 0; i < kStatementCount; ++i) {
    // Prepared once and kept until disconnect; the persistent flag tells SQLite that they will
    // live long.
    rc = sqlite3_prepare_v3(db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &stmts_[i],
                            nullptr);
    if (rc != SQLITE_OK) return fail(rc, "unusable schema");
  }

  Outcome loaded = load(why);
  if (loaded != Outcome::Ok) return loaded;
  // From here on a lock held by another instance makes a commit fail at once instead of stalling
  // the frame.
  sqlite3_busy_timeout(db_, 0);
  return Outcome::Ok;
}

Prefs::Outcome Prefs::load(std::string& why) {
  clearCache();
  // One read transaction, so another process's commit cannot land between the tables.
  int rc = query(db_, "BEGIN");
  int skipped = 0;
  // Runs a query and hands each row with its key to the callback. rc is shared by the three calls,
  // so after one failure the later ones do nothing and the error is handled once, below.
  auto each = [&](const char* sql, auto&& row) {
    sqlite3_stmt* stmt = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK) {
      int r = sqlite3_step(stmt);
      if (r == SQLITE_DONE) break;
      if (r != SQLITE_ROW) {
        rc = r;
        break;
      }
      // A NULL key would otherwise turn into an empty string and pass for a real key.
      if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) {
        ++skipped;
        continue;
      }
      row(stmt, std::string(columnText(stmt, 0)));
    }
    sqlite3_finalize(stmt);
  };

  int unusable = 0;
  // A value of the wrong storage class or beyond the type's range reads as the default.
  auto drop = [&](const std::string& key, const std::string& what) {
    // The count goes on rising after the log falls silent: 20 unusable values give 8 lines and a
    // closing "12 more".
    if (unusable++ < kLoggedRows)
      log_.warning("prefs: saved \"" + key + "\" " + what + "; it reads as its default");
  };
  each("SELECT key, type, value FROM prefs", [&](sqlite3_stmt* s, std::string key) {
    Value v;
    const int storage = sqlite3_column_type(s, 2);
    switch (sqlite3_column_int(s, 1)) {
      case kTypeInt: {
        if (storage != SQLITE_INTEGER) return drop(key, "is not a whole number");
        // Read as 64 bits so that a number such as 3000000000 is noticed and dropped; reading it
        // as an int would cut it to another value.
        const long long i = sqlite3_column_int64(s, 2);
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
          return drop(key, "holds " + std::to_string(i) + ", beyond the range of an int");
        v = int(i);
        break;
      }
      // SQLite keeps NaN as NULL.
      case kTypeFloat: {
        if (storage == SQLITE_NULL) {
          v = std::nanf("");
          break;
        }
        // Whole numbers are accepted too, as they convert without trouble.
        if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return drop(key, "is not a number");
        const double d = sqlite3_column_double(s, 2);
        // Infinities pass and stay infinite. A finite value such as 1e300 is dropped, because
        // converting it to float would be undefined.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
          return drop(key, "is beyond the range of a float");
        v = float(d);
        break;
      }
      case kTypeString:
        if (storage != SQLITE_TEXT) return drop(key, "is not text");
        v = std::string(columnText(s, 2));
        break;
      // A type number not known here is counted with the rows that have no key.
      default: ++skipped; return;
    }
    // Marked as not queued, since the entry already matches the database.
    prefs_.insert_or_assign(std::move(key), Pref{std::move(v), false});
  });
  each("SELECT currency, amount FROM store_funds", [&](sqlite3_stmt* s, std::string key) {
    funds_.insert_or_assign(std::move(key), Count{sqlite3_column_int64(s, 1), false});
  });
  each("SELECT product, count FROM store_purchases", [&](sqlite3_stmt* s, std::string key) {
    purchases_.insert_or_assign(std::move(key), Count{sqlite3_column_int64(s, 1), false});
  });

  if (rc != SQLITE_OK) {
    // Taken before the rollback, which would replace the message.
    why = std::string("load: ") + sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) query(db_, "ROLLBACK");
    // Clears half-filled maps, so a failed load never leaves part of the data behind.
    clearCache();
    return classify(rc);
  }
  query(db_, "COMMIT");
  if (unusable > kLoggedRows)
    log_.warning("prefs: " + std::to_string(unusable - kLoggedRows) + " more unusable values in " +
                 file_.string() + " read as their defaults");
  if (skipped)
    log_.warning("prefs: skipped " + std::to_string(skipped) + " unreadable rows in " +
                 file_.string());
  return Outcome::Ok;
}

void Prefs::disconnect() {
  for (auto*& stmt : stmts_) {
    // Finalizing null does nothing, so this also works after a connect that stopped half way, or
    // when called twice.
    sqlite3_finalize(stmt);
    stmt = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Prefs::moveAside(fs::path& movedTo, std::string& why) {
  // The name carries the time in seconds; if it is taken, "-2", "-3" and so on are added.
  const std::string stem = file_.string() + ".damaged-" + std::to_string(std::time(nullptr));
  movedTo = stem;
  std::error_code ec;
  // The journal's name must be free too, because rename silently replaces an existing file.
  for (int n = 2; fs::exists(movedTo, ec) || fs::exists(withSuffix(movedTo, "-wal"), ec); ++n)
    movedTo = stem + "-" + std::to_string(n);

  // The journals go first and along (the moved copy stays openable). A stale WAL left next to
  // the fresh file would be replayed into it, so one that cannot be moved is deleted.
  for (std::string_view suffix : {"-wal", "-shm"}) {
    const fs::path from = withSuffix(file_, suffix);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, withSuffix(movedTo, suffix), ec);
    if (ec) fs::remove(from, ec);
  }
  fs::rename(file_, movedTo, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  return true;
}

// The queues hold iterators into the maps, so both are always emptied together.
void Prefs::clearCache() {
  prefs_.clear();
  funds_.clear();
  purchases_.clear();
  changedPrefs_.clear();
  changedFunds_.clear();
  changedPurchases_.clear();
  wipePrefs_ = false;
}

// --- preferences ----------------------------------------------------------------------------

int Prefs::getInt(std::string_view key, int def) const {
  auto it = prefs_.find(key);
  if (it == prefs_.end()) return def;
  // A key that holds another type, or was deleted and not yet committed, reads as the default:
  // after setFloat("a", 1), getInt("a", 5) returns 5.
  const int* v = std::get_if<int>(&it->second.value);
  return v ? *v : def;
}

int Prefs::getIntInRange(std::string_view key, int def, int lo, int hi) const {
  auto it = prefs_.find(key);
  if (it == prefs_.end()) return def;
  const int* v = std::get_if<int>(&it->second.value);
  if (!v) return def;
  // The value is not clamped: with a range of 0 to 3 and a default of 1, a saved 7 reads as 1. The
  // entry itself is left alone, so each such read logs again.
  if (*v < lo || *v > hi) {
    log_.warning("prefs: saved \"" + std::string(key) + "\" = " + std::to_string(*v) + " is outside " +
                 std::to_string(lo) + " to " + std::to_string(hi) + "; it reads as " + std::to_string(def));
    return def;
  }
  return *v;
}

float Prefs::getFloat(std::string_view key, float def) const {
  auto it = prefs_.find(key);
  if (it == prefs_.end()) return def;
  const float* v = std::get_if<float>(&it->second.value);
  return v ? *v : def;
}

std::string Prefs::getString(std::string_view key, std::string_view def) const {
  auto it = prefs_.find(key);
  if (it != prefs_.end())
    if (const std::string* v = std::get_if<std::string>(&it->second.value)) return *v;
  return std::string(def);
}

bool Prefs::has(std::string_view key) const {
  auto it = prefs_.find(key);
  // A deleted key stays in the map as a monostate until its deletion is committed, and counts as
  // absent meanwhile.
  return it != prefs_.end() && !std::holds_alternative<std::monostate>(it->second.value);
}

void Prefs::queue(PrefMap::iterator it) {
  // An entry is queued once however often it is set. The commit reads its value at that time, so
  // only the last of several changes is written.
  if (it->second.queued) return;
  it->second.queued = true;
  changedPrefs_.push_back(it);
}

void Prefs::setInt(std::string_view key, int value) {
  auto it = prefs_.find(key);
  if (it != prefs_.end()) {
    const int* old = std::get_if<int>(&it->second.value);
    // Setting the same value again costs no write. old is null if the key held another type or was
    // deleted, and the new value then replaces it.
    if (old && *old == value) return;
  } else {
    it = prefs_.emplace(std::string(key), Pref{}).first;
  }
  it->second.value = value;
  queue(it);
}

void Prefs::setFloat(std::string_view key, float value) {
  auto it = prefs_.find(key);
  if (it != prefs_.end()) {
    const float* old = std::get_if<float>(&it->second.value);
    if (old && sameBits(*old, value)) return;
  } else {
    it = prefs_.emplace(std::string(key), Pref{}).first;
  }
  it->second.value = value;
  queue(it);
}

void Prefs::setString(std::string_view key, std::string_view value) {
  auto it = prefs_.find(key);
  if (it == prefs_.end()) it = prefs_.emplace(std::string(key), Pref{}).first;
  if (auto* old = std::get_if<std::string>(&it->second.value)) {
    if (*old == value) return;
    old->assign(value);  // keeps the buffer of a string rewritten every frame
  } else {
    it->second.value = std::string(value);
  }
  queue(it);
}

void Prefs::deleteKey(std::string_view key) {
  auto it = prefs_.find(key);
  if (it == prefs_.end() || std::holds_alternative<std::monostate>(it->second.value)) return;
  // The entry is kept so that the commit still has a key to delete; settle erases it afterwards.
  // Setting the key again before that turns the deletion into an ordinary write.
  it->second.value = std::monostate{};
  queue(it);
}

void Prefs::setAside(std::string_view key, std::string_view why) {
  const std::string aside = std::string(key) + ".damaged";
  log_.error("prefs: saved \"" + std::string(key) + "\" cannot be used (" + std::string(why) + "); moved it to \"" +
             aside + "\"");
  // Copied before the key is deleted. The copy goes under the same name each time, so a later one
  // replaces an earlier one.
  setString(aside, getString(key));
  deleteKey(key);
}

// Drops the queue with the map, since its iterators would point at erased entries. The commit runs
// the wipe before the queued writes, so keys set after this call survive. Funds and purchases are
// not touched.
void Prefs::deleteAll() {
  prefs_.clear();
  changedPrefs_.clear();
  wipePrefs_ = true;
}

// --- store ----------------------------------------------------------------------------------

Prefs::CountMap::iterator Prefs::countSlot(CountMap& map, std::string_view key) {
  // A new entry starts at zero and is not queued; the callers queue it once they have changed it.
  auto it = map.find(key);
  if (it == map.end()) it = map.emplace(std::string(key), Count{}).first;
  return it;
}

void Prefs::queue(CountMap::iterator it, std::vector<CountMap::iterator>& changed) {
  if (it->second.queued) return;
  it->second.queued = true;
  changed.push_back(it);
}

// A snapshot of the cache, including changes not yet committed. Deleted keys, zero balances and
// purchase counts of zero or less are left out.
Prefs::Contents Prefs::contents() const {
  Contents c;
  for (const auto& [key, pref] : prefs_) {
    if (const int* i = std::get_if<int>(&pref.value)) c.prefs.emplace_back(key, *i);
    else if (const float* f = std::get_if<float>(&pref.value)) c.prefs.emplace_back(key, *f);
    else if (const std::string* s = std::get_if<std::string>(&pref.value)) c.prefs.emplace_back(key, *s);
  }
  for (const auto& [currency, n] : funds_)
    if (n.value != 0) c.funds.emplace_back(currency, n.value);
  for (const auto& [product, n] : purchases_)
    if (n.value > 0) c.purchases.emplace_back(product, int(n.value));
  return c;
}

void Prefs::add(const Contents& c) {
  for (const auto& [key, value] : c.prefs) {
    if (const int* i = std::get_if<int>(&value)) setInt(key, *i);
    else if (const float* f = std::get_if<float>(&value)) setFloat(key, *f);
    else setString(key, std::get<std::string>(value));
  }
  for (const auto& [currency, n] : c.funds) {
    long long by = 0;
    // Brings the balance to n rather than adding n: with 30 held and n = 100 it adds 70, and with
    // 150 it takes 50 away. A difference beyond 64 bits leaves the balance as it was.
    if (!__builtin_sub_overflow(n, getFunds(currency), &by)) increaseFunds(currency, by);
  }
  // Counts are only ever raised: 1 held and n = 3 adds 2, while 5 held adds 0, which addPurchase
  // ignores. Adding the same contents twice therefore changes nothing more.
  for (const auto& [product, n] : c.purchases) addPurchase(product, n - std::min(n, getPurchaseCount(product)));
}

long long Prefs::getFunds(std::string_view currency) const {
  auto it = funds_.find(currency);
  return it == funds_.end() ? 0 : it->second.value;
}

void Prefs::increaseFunds(std::string_view currency, long long signedAmount) {
  if (signedAmount == 0) return;
  auto it = countSlot(funds_, currency);
  long long& v = it->second.value;
  // The builtin stores the wrapped sum even on overflow, so v is then overwritten with the limit
  // on the side of the sign. Negative amounts are allowed and may take the balance below zero.
  if (__builtin_add_overflow(v, signedAmount, &v))
    v = signedAmount > 0 ? std::numeric_limits<long long>::max()
                         : std::numeric_limits<long long>::min();
  queue(it, changedFunds_);
}

int Prefs::getPurchaseCount(std::string_view product) const {
  auto it = purchases_.find(product);
  return it == purchases_.end() ? 0 : clampToInt(it->second.value);
}

void Prefs::addPurchase(std::string_view product, int count) {
  if (count <= 0) return;
  auto it = countSlot(purchases_, product);
  // The sum is made in 64 bits and then clamped, so a count at the int maximum stays there instead
  // of wrapping.
  it->second.value = clampToInt(it->second.value + count);
  queue(it, changedPurchases_);
}

// --- commit ---------------------------------------------------------------------------------

bool Prefs::commit() {
  // False also means that there was nothing to write or no database, so close asks dirty() first
  // before it reports a failure.
  if (!dirty() || !db_) return false;
  if (!writePending()) {
    // If BEGIN itself failed there is no transaction to roll back; autocommit tells the two cases
    // apart.
    if (!sqlite3_get_autocommit(db_)) step(stmts_[kRollback]);
    // Only the first failure in a row is logged, as retries may come every frame. The count is
    // reported once a commit succeeds.
    if (failedCommits_++ == 0)
      log_.error("prefs: commit to " + file_.string() + " failed (" + lastError_ +
                 "); keeping the changes to retry");
    return false;
  }
  if (failedCommits_ > 0) {
    log_.info("prefs: commit succeeded after " + std::to_string(failedCommits_) +
              " failed attempts");
    failedCommits_ = 0;
  }
  settle();
  return true;
}

bool Prefs::step(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  // Saved before anything else runs on the connection. The reset that follows happens on failure
  // too, so the statement can be bound again for the retry.
  if (!ok) lastError_ = sqlite3_errmsg(db_);
  sqlite3_reset(stmt);
  return ok;
}

bool Prefs::writePending() {
  // BEGIN IMMEDIATE asks for the write lock straight away, so a busy database fails here, before
  // any row is written.
  if (!step(stmts_[kBegin])) return false;
  // Must precede the upserts, or it would delete the values set after deleteAll.
  if (wipePrefs_ && !step(stmts_[kWipePrefs])) return false;

  for (auto it : changedPrefs_) {
    const std::string& key = it->first;
    const Value& v = it->second.value;
    const bool deleted = std::holds_alternative<std::monostate>(v);
    sqlite3_stmt* stmt = stmts_[deleted ? kDeletePref : kUpsertPref];
    // Resetting a statement keeps its old bindings, so each parameter it uses is bound anew for
    // each row. A deletion uses only the key.
    bindText(stmt, 1, key);
    if (const int* i = std::get_if<int>(&v)) {
      sqlite3_bind_int(stmt, 2, kTypeInt);
      sqlite3_bind_int(stmt, 3, *i);
    } else if (const float* f = std::get_if<float>(&v)) {
      sqlite3_bind_int(stmt, 2, kTypeFloat);
      // A float fits a double exactly, so it reads back unchanged. SQLite stores a bound NaN as
      // NULL, which load turns back into NaN.
      sqlite3_bind_double(stmt, 3, double(*f));
    } else if (const std::string* s = std::get_if<std::string>(&v)) {
      sqlite3_bind_int(stmt, 2, kTypeString);
      bindText(stmt, 3, *s);
    }
    if (!step(stmt)) return false;
  }

  // Serves both count tables, whose statements take the key first and the number second.
  auto writeCounts = [&](sqlite3_stmt* stmt, const std::vector<CountMap::iterator>& changed) {
    for (auto it : changed) {
      bindText(stmt, 1, it->first);
      sqlite3_bind_int64(stmt, 2, it->second.value);
      if (!step(stmt)) return false;
    }
    return true;
  };
  if (!writeCounts(stmts_[kUpsertFunds], changedFunds_)) return false;
  if (!writeCounts(stmts_[kUpsertPurchase], changedPurchases_)) return false;
  // The commit can fail as well; the queues are still untouched then, so the next attempt writes
  // everything again.
  return step(stmts_[kCommit]);
}

void Prefs::settle() {
  for (auto it : changedPrefs_) {
    // The queued flag puts an entry in the list at most once, so no iterator is erased twice.
    if (std::holds_alternative<std::monostate>(it->second.value))
      prefs_.erase(it);
    else
      it->second.queued = false;
  }
  for (auto it : changedFunds_) it->second.queued = false;
  for (auto it : changedPurchases_) it->second.queued = false;
  changedPrefs_.clear();
  changedFunds_.clear();
  changedPurchases_.clear();
  wipePrefs_ = false;
}

}  // namespace sx
