#pragma once
// Player preferences and the purchasing store's local state (funds per currency, purchase
// counts per product), kept together in one SQLite file, <dataDir>/prefs.db.
//
// Everything is served from an in-memory cache loaded by open(); setters only change the cache.
// The engine calls commit() at the end of every frame: it writes what changed since the last
// commit in one transaction, so a process killed at any moment leaves every key with either its
// old or its new value. A frame without changes costs a flag test: no SQLite call, no allocation.
// Not thread-safe: use it from the main loop.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sx {

class Log;

class Prefs {
public:
  explicit Prefs(Log& log);
  // Commits what is pending, then closes.
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // $XDG_DATA_HOME/stomrax, else $HOME/.local/share/stomrax.
  static std::filesystem::path defaultDataDir();

  // Opens or creates <dataDir>/prefs.db (creating dataDir) and loads it into the cache. A file
  // that is not a usable database is renamed to prefs.db.damaged-<unix time> and a fresh one is
  // started. A file that cannot be opened for another reason (permissions, a lock, a full disk)
  // is left untouched. False when no database could be opened: the cache still works for the
  // run but nothing is saved.
  bool open(const std::filesystem::path& dataDir);
  // Commits what is pending and closes; the cache is emptied.
  void close();
  bool isOpen() const { return db_ != nullptr; }
  // The database file, empty before the first open().
  const std::filesystem::path& file() const { return file_; }

  // --- preferences: a key holds one type; reading it as another gives the default ---------
  int getInt(std::string_view key, int def = 0) const;
  // The saved int when it lies in [lo, hi]; else `def`, with a log line naming the key.
  int getIntInRange(std::string_view key, int def, int lo, int hi) const;
  float getFloat(std::string_view key, float def = 0) const;
  std::string getString(std::string_view key, std::string_view def = "") const;
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  bool has(std::string_view key) const;
  void deleteKey(std::string_view key);
  // A saved string the game cannot use goes to "<key>.damaged" (replacing an older one there)
  // with a log line, so that it is kept for a look but not read again at every start.
  void setAside(std::string_view key, std::string_view why);
  // Removes every preference; the store's funds and purchases stay.
  void deleteAll();

  // --- purchasing store ------------------------------------------------------------------------
  // 0 for a currency never funded.
  long long getFunds(std::string_view currency) const;
  // Adds signedAmount (negative spends); saturates instead of overflowing.
  void increaseFunds(std::string_view currency, long long signedAmount);
  int getPurchaseCount(std::string_view product) const;
  bool isPurchased(std::string_view product) const { return getPurchaseCount(product) > 0; }
  // Counts of zero or less are ignored.
  void addPurchase(std::string_view product, int count = 1);

  // --- everything at once, to hand a run's starting state to another process -----------------
  struct Contents {
    std::vector<std::pair<std::string, std::variant<int, float, std::string>>> prefs;
    std::vector<std::pair<std::string, long long>> funds;
    std::vector<std::pair<std::string, int>> purchases;
  };
  // What the cache holds now (keys in order; deleted keys left out).
  Contents contents() const;
  // Sets every preference, fund and purchase count listed, on top of what is there.
  void add(const Contents& c);

  // Writes every change since the last commit in one transaction and returns true. Returns
  // false when nothing changed, when no database is open, or when the write failed; after a
  // failure (logged once until a commit succeeds again) the changes stay pending for the next.
  bool commit();
  bool dirty() const {
    return wipePrefs_ || !changedPrefs_.empty() || !changedFunds_.empty() ||
           !changedPurchases_.empty();
  }

private:
  // monostate marks a deleted key whose deletion is not committed yet.
  using Value = std::variant<std::monostate, int, float, std::string>;
  struct Pref {
    Value value;
    bool queued = false;
  };
  struct Count {
    long long value = 0;
    bool queued = false;
  };
  using PrefMap = std::map<std::string, Pref, std::less<>>;
  using CountMap = std::map<std::string, Count, std::less<>>;

  enum class Outcome { Ok, Damaged, Failed };
  enum Statement {
    kBegin, kCommit, kRollback, kWipePrefs, kUpsertPref, kDeletePref, kUpsertFunds,
    kUpsertPurchase, kStatementCount
  };

  void queue(PrefMap::iterator it);
  static void queue(CountMap::iterator it, std::vector<CountMap::iterator>& changed);
  static CountMap::iterator countSlot(CountMap& map, std::string_view key);

  Outcome checkSize(std::string& why);
  Outcome connect(std::string& why);
  Outcome classify(int rc) const;
  Outcome load(std::string& why);
  void disconnect();
  bool moveAside(std::filesystem::path& movedTo, std::string& why);
  bool writePending();
  bool step(sqlite3_stmt* stmt);
  void settle();
  void clearCache();

  Log& log_;
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmts_[kStatementCount] = {};

  PrefMap prefs_;
  CountMap funds_;
  CountMap purchases_;
  std::vector<PrefMap::iterator> changedPrefs_;
  std::vector<CountMap::iterator> changedFunds_;
  std::vector<CountMap::iterator> changedPurchases_;
  bool wipePrefs_ = false;

  int failedCommits_ = 0;  // in a row; only the first of a run is logged
  std::string lastError_;
};

}  // namespace sx
