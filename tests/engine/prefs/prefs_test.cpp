/*
 * Drives a key-value store with funds and purchase counts, kept in an SQLite file, through typed
 * values, commits, failed commits, opening, damaged files and processes that die. The usual path
 * is to write through one store, commit, let it go out of scope and open a second one on the same
 * folder, so that the later reads come from the file and not from memory. Folder and log belong to
 * the fixture, so tests share no files. Inner braces in the test bodies matter: they decide when a
 * store closes, and the parent must hold none open when it forks.
 */
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/Log.h"

namespace sx {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempDir {
public:
  // mkdtemp creates the folder and writes the chosen name over the X characters in place, which is
  // why pattern is a mutable string. On failure path_ stays empty, and PrefsTest::SetUp turns that
  // into a test failure.
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "stomrax-prefs-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

private:
  fs::path path_;
};

// Base of the suites in this file that need a folder. The aliases declared further down
// (PrefsValues, PrefsStore and so on) only give groups of tests their own suite name, while the
// parameterized suites derive from it.
class PrefsTest : public ::testing::Test {
protected:
  // A fatal failure here makes gtest skip the test body. With an empty folder path, dbFile() would
  // be plain "prefs.db" and the tests would write into the current directory.
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()) << "no temp folder"; }

  const fs::path& dataDir() const { return dir_.path(); }
  fs::path dbFile() const { return dir_.path() / "prefs.db"; }

  // A store on the test folder, as the next run of the game would open it.
  std::unique_ptr<Prefs> openStore(Log& log) const {
    // A failed open is recorded as a test failure, yet the store is still returned, so callers can
    // use the pointer without a null check. The store goes on logging to the given log after this
    // call, so the log has to outlive it.
    auto p = std::make_unique<Prefs>(log);
    EXPECT_TRUE(p->open(dataDir()));
    return p;
  }

  // Counts only Error lines by adding up the comparison results, so lines of other levels don't
  // disturb tests that expect exactly one error.
  int errorLines(const Log& log) const {
    int n = 0;
    for (const auto& l : log.lines()) n += l.level == LogLevel::Error;
    return n;
  }

  Log log_;
  TempDir dir_;
};

// Runs body in a forked process and returns its exit code (-1 when killed by a signal). The
// parent must not hold an open store across the fork.
int runChild(const std::function<int()>& body) {
  pid_t pid = fork();
  // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
  // parent, so test output isn't printed twice and the child never goes on into the rest of the
  // test run.
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// With the default offset the file is created or emptied first. With an offset of 0 or more the
// file must already exist, and only the bytes from there on are overwritten: 8192 bytes at 4096
// replace 4096 to 12287 and leave the rest as it was.
void writeFile(const fs::path& path, const std::string& bytes, std::streamoff at = -1) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out |
                           (at < 0 ? std::ios::trunc : std::ios::openmode()));
  if (at >= 0) f.seekp(at);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Goes to the file through a separate SQLite connection, so tests can change it behind the back of
// the store. The function returns void because ASSERT_EQ needs that, and a failed ASSERT leaves
// only this helper, not the calling test.
void execSql(const fs::path& db, const char* sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // err stays null when the statement succeeds, and sqlite3_free accepts null.
  sqlite3_free(err);
  sqlite3_close(h);
}

// --- values ---------------------------------------------------------------------------------

using PrefsValues = PrefsTest;

// Each getter is called without and with a fallback, since the built-in default (0, 0.0f or an
// empty string) and the caller's own are separate results.
TEST_F(PrefsValues, AbsentKeysGiveTheDefaults) {
  auto p = openStore(log_);
  EXPECT_FALSE(p->has("missing"));
  EXPECT_EQ(p->getInt("missing"), 0);
  EXPECT_EQ(p->getInt("missing", 7), 7);
  EXPECT_EQ(p->getFloat("missing"), 0.0f);
  EXPECT_EQ(p->getFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(p->getString("missing"), "");
  EXPECT_EQ(p->getString("missing", "fallback"), "fallback");
}

// What a key reads back as each type after some writes; nullopt means "the default".
struct TypeCase {
  const char* name;
  std::function<void(Prefs&)> write;
  std::optional<int> asInt;
  std::optional<float> asFloat;
  std::optional<std::string> asString;
};

// gtest finds this overload by argument type when it prints a parameter; otherwise it would dump
// the struct as raw bytes.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

class PrefsTypes : public PrefsTest, public ::testing::WithParamInterface<TypeCase> {};

// Reads one key through all three getters, first from memory and then from the file, so the type
// has to survive storage as well. The fallbacks -1 and "def" are values no case writes, which
// makes a fallback distinguishable from a stored value.
TEST_P(PrefsTypes, KeyHoldsOneTypeOthersGiveTheDefault) {
  const TypeCase& c = GetParam();
  auto check = [&](const Prefs& p, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(p.getInt("k", -1), c.asInt.value_or(-1));
    EXPECT_EQ(p.getFloat("k", -1.0f), c.asFloat.value_or(-1.0f));
    EXPECT_EQ(p.getString("k", "def"), c.asString.value_or("def"));
    EXPECT_TRUE(p.has("k"));
  };
  {
    // This store has to be gone before the last check opens another, so the second round can only
    // see what was committed.
    auto p = openStore(log_);
    c.write(*p);
    check(*p, "in memory");
    EXPECT_TRUE(p->commit());
  }
  check(*openStore(log_), "after reopening");
}

// The last write decides the type and nothing is converted: after setString("k", "5") getInt gives
// -1, not 5, and after setFloat then setInt with the same 3, getFloat gives -1. The closing lambda
// supplies the test name suffix, so case names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefsTypes,
    ::testing::Values(
        TypeCase{"Int", [](Prefs& p) { p.setInt("k", 5); }, 5, {}, {}},
        TypeCase{"Float", [](Prefs& p) { p.setFloat("k", 2.5f); }, {}, 2.5f, {}},
        TypeCase{"String", [](Prefs& p) { p.setString("k", "5"); }, {}, {}, "5"},
        TypeCase{"IntThenString", [](Prefs& p) { p.setInt("k", 5); p.setString("k", "x"); },
                 {}, {}, "x"},
        TypeCase{"StringThenFloat", [](Prefs& p) { p.setString("k", "x"); p.setFloat("k", 3); },
                 {}, 3.0f, {}},
        TypeCase{"FloatThenInt", [](Prefs& p) { p.setFloat("k", 3); p.setInt("k", 3); },
                 3, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three stores in a row check deletion in memory and then in the file. The second one wipes
// everything and then sets "d" before a single commit, so the commit has to apply the wipe before
// the later write or "d" would be lost with the rest.
TEST_F(PrefsValues, HasDeleteAndDeleteAll) {
  {
    auto p = openStore(log_);
    p->setInt("a", 1);
    p->setFloat("b", 2);
    p->setString("c", "3");
    p->increaseFunds("gold", 10);
    ASSERT_TRUE(p->commit());

    p->deleteKey("b");
    // Deleting a key that was never set must be harmless, also when it shares a commit with a real
    // deletion.
    p->deleteKey("never-set");
    EXPECT_FALSE(p->has("b"));
    EXPECT_EQ(p->getFloat("b", -1), -1);
    EXPECT_TRUE(p->has("a"));
    EXPECT_TRUE(p->commit());
  }
  {
    auto p = openStore(log_);
    EXPECT_FALSE(p->has("b"));
    EXPECT_TRUE(p->has("a"));
    EXPECT_TRUE(p->has("c"));

    p->deleteAll();
    EXPECT_FALSE(p->has("a"));
    EXPECT_FALSE(p->has("c"));
    p->setInt("d", 4);  // set after the wipe, in the same frame
    EXPECT_TRUE(p->commit());
  }
  auto p = openStore(log_);
  EXPECT_FALSE(p->has("a"));
  EXPECT_FALSE(p->has("c"));
  EXPECT_EQ(p->getInt("d"), 4);
  EXPECT_EQ(p->getFunds("gold"), 10) << "deleteAll is for preferences only";
}

TEST_F(PrefsValues, EdgeValuesRoundTripExactly) {
  // The explicit length is needed because building a string from the literal alone would stop at
  // the NUL and give just "a".
  const std::string withNul("a\0b", 3);
  // The quote and the SQL text would end the statement early if the key were pasted into it.
  // Getting the value back under the same key shows that it is handled as plain data.
  const std::string hostileKey = "k'); DROP TABLE prefs; --";
  const float floats[] = {-0.0f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(), std::nanf("")};
  {
    auto p = openStore(log_);
    p->setInt("min", std::numeric_limits<int>::min());
    p->setInt("max", std::numeric_limits<int>::max());
    for (size_t i = 0; i < std::size(floats); ++i) p->setFloat("f" + std::to_string(i), floats[i]);
    p->setString("nul", withNul);
    p->setString("empty", "");
    // A hex escape takes in as many hex digits as follow, so these bytes work unsplit only because
    // the next character, "r", is not one.
    p->setString("utf8", "h\xC3\xA9ros \xE2\x98\x85");
    p->setString(hostileKey, "v'\"");
    p->setInt("", 9);
    ASSERT_TRUE(p->commit());
  }
  auto p = openStore(log_);
  EXPECT_EQ(p->getInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(p->getInt("max"), std::numeric_limits<int>::max());
  for (size_t i = 0; i < std::size(floats); ++i) {
    // The fallback 1.0f is not in the list, so a float that was not stored can't pass for one that
    // was.
    const float got = p->getFloat("f" + std::to_string(i), 1.0f);
    // NaN is unequal even to itself, so only its being NaN is checked. The others are compared by
    // bits, because -0.0f == 0.0f holds and a plain comparison would miss a lost sign.
    if (std::isnan(floats[i]))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(floats[i])) << floats[i];
  }
  EXPECT_EQ(p->getString("nul"), withNul);
  EXPECT_TRUE(p->has("empty"));
  EXPECT_EQ(p->getString("empty", "def"), "");
  EXPECT_EQ(p->getString("utf8"), "h\xC3\xA9ros \xE2\x98\x85");
  EXPECT_EQ(p->getString(hostileKey), "v'\"");
  EXPECT_EQ(p->getInt(""), 9);
}

// --- store ----------------------------------------------------------------------------------

using PrefsStore = PrefsTest;

// Amounts add up, so gems end at 100 - 30 + 5 = 75, and a balance may go below zero. A sum past
// either end of long long stays at that end: kMax plus 1 is kMax. Reaching the limit is not final,
// since kMax followed by -kMax returns to 0.
TEST_F(PrefsStore, FundsAddSignedAmountsAndSaturate) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  constexpr long long kMin = std::numeric_limits<long long>::min();
  struct Case {
    const char* currency;
    std::vector<long long> amounts;
    long long expect;
  };
  const Case cases[] = {
      {"gold", {100}, 100},     {"gems", {100, -30, 5}, 75}, {"debt", {-5}, -5},
      {"zero", {0}, 0},         {"top", {kMax, 1}, kMax},    {"bottom", {kMin, -1}, kMin},
      {"back", {kMax, -kMax}, 0},
  };
  {
    auto p = openStore(log_);
    for (const Case& c : cases)
      for (long long a : c.amounts) p->increaseFunds(c.currency, a);
    for (const Case& c : cases) EXPECT_EQ(p->getFunds(c.currency), c.expect) << c.currency;
    EXPECT_EQ(p->getFunds("never"), 0);
    ASSERT_TRUE(p->commit());
  }
  auto p = openStore(log_);
  for (const Case& c : cases)
    EXPECT_EQ(p->getFunds(c.currency), c.expect) << c.currency << " reopened";
}

// Only positive counts add to a purchase: 1 for the default, plus 3, gives 4, and the calls with 0
// and -2 leave it there. The same totals are expected after reopening.
TEST_F(PrefsStore, PurchaseCounts) {
  {
    auto p = openStore(log_);
    EXPECT_EQ(p->getPurchaseCount("sword"), 0);
    EXPECT_FALSE(p->isPurchased("sword"));
    p->addPurchase("sword");
    EXPECT_TRUE(p->isPurchased("sword"));
    p->addPurchase("sword", 3);
    p->addPurchase("sword", 0);
    p->addPurchase("sword", -2);
    p->addPurchase("shield", 2);
    EXPECT_EQ(p->getPurchaseCount("sword"), 4);
    EXPECT_EQ(p->getPurchaseCount("shield"), 2);
    EXPECT_FALSE(p->isPurchased("bow"));
    p->addPurchase("bow", -1);
    EXPECT_FALSE(p->isPurchased("bow")) << "a negative count must not create a purchase";
    ASSERT_TRUE(p->commit());
  }
  auto p = openStore(log_);
  EXPECT_EQ(p->getPurchaseCount("sword"), 4);
  EXPECT_EQ(p->getPurchaseCount("shield"), 2);
  EXPECT_FALSE(p->isPurchased("bow"));
}

// --- commit ---------------------------------------------------------------------------------

using PrefsCommit = PrefsTest;

// commit returns true only when it had something to write, and dirty() tells beforehand. The
// second half repeats the same values, adds zero amounts and deletes an unknown key, so a game
// that sets its values again every frame causes no disk writes.
TEST_F(PrefsCommit, CleanFrameReturnsFalse) {
  auto p = openStore(log_);
  EXPECT_FALSE(p->dirty());
  EXPECT_FALSE(p->commit());

  p->setInt("a", 1);
  p->setFloat("b", 1);
  p->setString("c", "1");
  p->increaseFunds("gold", 1);
  p->addPurchase("sword");
  EXPECT_TRUE(p->dirty());
  EXPECT_TRUE(p->commit());
  EXPECT_FALSE(p->dirty());
  EXPECT_FALSE(p->commit());

  // Writes that change nothing leave the frame clean.
  p->setInt("a", 1);
  p->setFloat("b", 1);
  p->setString("c", "1");
  p->increaseFunds("gold", 0);
  p->addPurchase("sword", 0);
  p->deleteKey("never-set");
  EXPECT_FALSE(p->dirty());
  EXPECT_FALSE(p->commit());
}

// The writer keeps its own copy of the values, and "theirs" is still 1 in it after the outside
// edit sets 99 in the file. A commit that wrote back the whole copy would undo that edit, so only
// keys changed since the last commit may be written.
TEST_F(PrefsCommit, WritesChangedKeysOnlyAndOnlyOnCommit) {
  auto writer = openStore(log_);
  writer->setInt("mine", 1);
  writer->setInt("theirs", 1);
  ASSERT_TRUE(writer->commit());

  // Someone else edits a key the writer does not touch again.
  execSql(dbFile(), "UPDATE prefs SET value = 99 WHERE key = 'theirs'");

  writer->setInt("mine", 2);
  writer->increaseFunds("gold", 3);
  EXPECT_EQ(openStore(log_)->getInt("mine"), 1) << "nothing reaches the file before commit";
  EXPECT_EQ(openStore(log_)->getFunds("gold"), 0);

  ASSERT_TRUE(writer->commit());
  auto reader = openStore(log_);
  EXPECT_EQ(reader->getInt("mine"), 2);
  EXPECT_EQ(reader->getFunds("gold"), 3);
  EXPECT_EQ(reader->getInt("theirs"), 99) << "commit rewrote a key that did not change";
}

// Ways a frame's commit can fail; the returned guard keeps the failure going until released.
struct FailureCase {
  // Becomes the suffix of the test name.
  const char* name;
  // Gets the database path and starts the failure. Returning shared_ptr<void> lets guards of
  // unrelated types share one signature, as the pointer remembers how to destroy what it holds.
  std::function<std::shared_ptr<void>(const fs::path& db)> arrange;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PrefsCommitFailure : public PrefsTest, public ::testing::WithParamInterface<FailureCase> {};

// Puts a changed value, a large new string and funds into one frame whose commit fails twice. In
// between, nothing may be lost from memory, and once the failure ends a plain commit with no new
// writes must store all of it.
TEST_P(PrefsCommitFailure, KeepsChangesAndRetriesNextFrame) {
  // 2 << 20 is 2097152 bytes, eight times the 262144 bytes that limitFileSize allows, so the
  // commit can't fit under that limit.
  const std::string big(2 << 20, 'x');  // larger than anything the file holds yet
  auto p = openStore(log_);
  p->setInt("n", 1);
  ASSERT_TRUE(p->commit());

  p->setInt("n", 2);
  p->setString("big", big);
  p->increaseFunds("gold", 5);
  {
    // Leaving this block releases the guard, so the commit after it is the first one that can
    // succeed.
    auto failure = GetParam().arrange(dbFile());
    EXPECT_FALSE(p->commit());
    EXPECT_FALSE(p->commit());
    EXPECT_TRUE(p->dirty());
    EXPECT_EQ(errorLines(log_), 1) << "a failure is logged once, not every frame";
    EXPECT_EQ(p->getInt("n"), 2);
    EXPECT_EQ(p->getString("big"), big);
    EXPECT_EQ(p->getFunds("gold"), 5);
  }
  EXPECT_TRUE(p->commit());
  EXPECT_FALSE(p->dirty());

  Log readLog;
  auto reader = openStore(readLog);
  EXPECT_EQ(reader->getInt("n"), 2);
  EXPECT_EQ(reader->getString("big"), big);
  EXPECT_EQ(reader->getFunds("gold"), 5);
}

// Writes past this size fail as on a full disk (EFBIG instead of a signal).
std::shared_ptr<void> limitFileSize(const fs::path&) {
  struct Limit {
    rlimit old{};
    sighandler_t oldHandler{};
    Limit() {
      getrlimit(RLIMIT_FSIZE, &old);
      rlimit low = old;
      // Only the soft limit is lowered. An unprivileged process may raise that again up to the
      // hard limit, but could not undo a lowered hard limit.
      low.rlim_cur = 256 << 10;
      setrlimit(RLIMIT_FSIZE, &low);
      // By default SIGXFSZ would end the whole test process at the first write past the limit;
      // ignored, the write returns an error that the store can handle.
      oldHandler = signal(SIGXFSZ, SIG_IGN);
    }
    ~Limit() {
      setrlimit(RLIMIT_FSIZE, &old);
      signal(SIGXFSZ, oldHandler);
    }
  };
  return std::make_shared<Limit>();
}

// Another connection holding the write lock, as a second game instance would.
std::shared_ptr<void> holdWriteLock(const fs::path& db) {
  sqlite3* h = nullptr;
  sqlite3_open(db.c_str(), &h);
  // IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first write, and the
  // store's commit would go through.
  EXPECT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The deleter gives the lock back before closing, and runs when the test drops the guard.
  return std::shared_ptr<sqlite3>(h, [](sqlite3* d) {
    sqlite3_exec(d, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(d);
  });
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsCommitFailure,
                         ::testing::Values(FailureCase{"FileSizeLimit", limitFileSize},
                                           FailureCase{"WriteLockHeld", holdWriteLock}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- open -----------------------------------------------------------------------------------

using PrefsOpen = PrefsTest;

TEST_F(PrefsOpen, CreatesMissingFolders) {
  Prefs p(log_);
  const fs::path nested = dataDir() / "a" / "b";
  ASSERT_TRUE(p.open(nested));
  EXPECT_EQ(p.file(), nested / "prefs.db");
  EXPECT_TRUE(fs::exists(nested / "prefs.db"));
  EXPECT_TRUE(log_.lines().empty());
}

// A regular file stands where the folder should be, so no database can be created inside it.
// Values still work in memory, while commit keeps returning false and the store stays dirty.
TEST_F(PrefsOpen, UnusableFolderKeepsWorkingInMemory) {
  const fs::path notAFolder = dataDir() / "file";
  writeFile(notAFolder, "x");
  Prefs p(log_);
  EXPECT_FALSE(p.open(notAFolder));
  EXPECT_FALSE(p.isOpen());
  EXPECT_EQ(errorLines(log_), 1);
  p.setInt("a", 3);
  EXPECT_EQ(p.getInt("a"), 3);
  EXPECT_FALSE(p.commit());
  EXPECT_TRUE(p.dirty());
}

// XDG_DATA_HOME counts only when it is an absolute path. Unset, empty and relative values all fall
// back to .local/share under HOME.
TEST(PrefsDataDir, FollowsXdgThenHome) {
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    const char* expect;
  };
  const Case cases[] = {
      {"/xdg/data", "/home/p", "/xdg/data/stomrax"},
      {nullptr, "/home/p", "/home/p/.local/share/stomrax"},
      {"", "/home/p", "/home/p/.local/share/stomrax"},
      {"relative/data", "/home/p", "/home/p/.local/share/stomrax"},
  };
  // Copies the value, because the pointer from getenv may no longer be valid after setenv. nullopt
  // keeps "unset" apart from "set but empty", which are separate cases here.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v) setenv(name, v->c_str(), 1);
    else unsetenv(name);
  };
  const auto oldXdg = saved("XDG_DATA_HOME"), oldHome = saved("HOME");
  for (const Case& c : cases) {
    restore("XDG_DATA_HOME", c.xdg ? std::optional<std::string>(c.xdg) : std::nullopt);
    setenv("HOME", c.home, 1);
    EXPECT_EQ(Prefs::defaultDataDir(), fs::path(c.expect)) << (c.xdg ? c.xdg : "(unset)");
  }
  // The environment belongs to the whole process, so later tests would see the last case without
  // this. The checks above use EXPECT, not ASSERT, so that a failure still gets here.
  restore("XDG_DATA_HOME", oldXdg);
  restore("HOME", oldHome);
}

// --- damaged files --------------------------------------------------------------------------

struct DamageCase {
  const char* name;
  std::function<void(const fs::path& dataDir, const fs::path& db)> damage;
  bool journals = false;  // the damaged file comes with -wal and -shm files
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class PrefsDamaged : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

// Whatever the damage, opening must succeed with an empty store, rename the old file along with
// its journals, and log one error naming the new place. The second open must then be silent, which
// shows that the replacement is a sound store and isn't moved aside again.
TEST_P(PrefsDamaged, MovedAsideAndStartedFresh) {
  const DamageCase& c = GetParam();
  c.damage(dataDir(), dbFile());
  if (c.journals) {
    writeFile(dbFile().string() + "-wal", "wal garbage");
    writeFile(dbFile().string() + "-shm", "shm garbage");
  }

  {
    auto p = openStore(log_);
    ASSERT_EQ(log_.lines().size(), 1u);
    const LogLine& line = log_.lines()[0];
    EXPECT_EQ(line.level, LogLevel::Error);

    std::vector<fs::path> moved;
    for (const auto& e : fs::directory_iterator(dataDir())) {
      const std::string name = e.path().filename().string();
      // The moved journals share the prefix of the moved database, so they are left out to find
      // the single main file whose name the log must mention.
      if (name.starts_with("prefs.db.damaged-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm"))
        moved.push_back(e.path());
    }
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NE(line.text.find(moved[0].string()), std::string::npos) << line.text;
    if (c.journals) {
      EXPECT_TRUE(fs::exists(moved[0].string() + "-wal"));
      EXPECT_TRUE(fs::exists(moved[0].string() + "-shm"));
    }

    // Several of the damaged files held a key or row named "old", so its absence shows that
    // nothing was carried over.
    EXPECT_FALSE(p->has("old"));
    p->setInt("fresh", 1);
    p->increaseFunds("gold", 2);
    EXPECT_TRUE(p->commit());
  }
  // A separate log, as log_ already holds the error from the first open.
  Log again;
  auto p = openStore(again);
  EXPECT_TRUE(again.lines().empty()) << again.lines()[0].text;
  EXPECT_EQ(p->getInt("fresh"), 1);
  EXPECT_EQ(p->getFunds("gold"), 2);
}

// A healthy store with enough rows to span several pages.
void writeHealthyStore(const fs::path& dataDir) {
  // Its own log keeps anything written here out of the line count that the damage test checks. The
  // store closes on return, before the caller starts to damage the file.
  Log log;
  Prefs p(log);
  p.open(dataDir);
  p.setInt("old", 1);
  // 300 values of 100 characters make at least 30000 bytes, so the range from 4096 to 12287 that
  // CorruptedPages overwrites lies inside the file.
  for (int i = 0; i < 300; ++i) p.setString("key" + std::to_string(i), std::string(100, 'v'));
  p.commit();
}

INSTANTIATE_TEST_SUITE_P(
    Prefs, PrefsDamaged,
    ::testing::Values(
        DamageCase{"Garbage",
                   [](const fs::path&, const fs::path& db) {
                     std::string junk;
                     while (junk.size() < 8192) junk += "this is not a database; ";
                     // The phrase is 24 characters, so the loop stops after 342 rounds with 8208
                     // bytes.
                     writeFile(db, junk);
                   },
                   true},
        DamageCase{"ShortGarbage",
                   [](const fs::path&, const fs::path& db) { writeFile(db, "garbage"); }},
        DamageCase{"CorruptedHeader",
                   [](const fs::path& dir, const fs::path& db) {
                     writeHealthyStore(dir);
                     // Changes just the beginning: an SQLite 3 file starts with "SQLite format 3",
                     // and the final digit no longer matches.
                     writeFile(db, "SQLite format 9", 0);
                   }},
        DamageCase{"CorruptedPages",
                   [](const fs::path& dir, const fs::path& db) {
                     writeHealthyStore(dir);
                     // The first 4096 bytes, with the file header, stay intact, so the damage has
                     // to be noticed further inside.
                     writeFile(db, std::string(8192, '\x5a'), 4096);
                   }},
        DamageCase{"ForeignTable",
                   [](const fs::path&, const fs::path& db) {
                     // A readable database whose prefs table has other columns, so the file is
                     // sound but its layout doesn't fit.
                     execSql(db, "CREATE TABLE prefs(name TEXT, data BLOB);"
                                 "INSERT INTO prefs VALUES('old', x'01');");
                   }},
        DamageCase{"PrefsWithoutPrimaryKey",
                   [](const fs::path&, const fs::path& db) {
                     // The columns are there, but without a primary key nothing stops one key from
                     // having two rows.
                     execSql(db, "CREATE TABLE prefs(key TEXT, type INTEGER, value);"
                                 "INSERT INTO prefs VALUES('old', 1, 1);");
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsOpen, GarbageWalNextToHealthyFileIsIgnored) {
  writeHealthyStore(dataDir());
  // SQLite passes over a write-ahead log whose header is not valid. The healthy database must
  // therefore be neither reported nor moved aside, unlike in the damage cases.
  writeFile(dbFile().string() + "-wal", std::string(4096, '\x33'));
  auto p = openStore(log_);
  EXPECT_TRUE(log_.lines().empty()) << log_.lines()[0].text;
  EXPECT_EQ(p->getInt("old"), 1);
}

// --- other processes ------------------------------------------------------------------------

using PrefsProcess = PrefsTest;

// A child process writes one frame and ends in one of three ways, and the parent then reads the
// file. Destroying the store must save pending changes just as commit does, while an exit with
// neither must leave no trace of them.
TEST_F(PrefsProcess, ChildWritesParentReads) {
  enum class End { Commit, Destructor, NoCommit };
  struct Case {
    const char* name;
    End end;
    bool persisted;
  };
  const Case cases[] = {
      {"commit then exit", End::Commit, true},
      {"destructor then exit", End::Destructor, true},
      {"exit without commit", End::NoCommit, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a database, or values from the case before would pass as persisted.
    // The parent's store from that round is already closed, since it lives inside the loop body.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(dbFile().string() + suffix);
    const int rc = runChild([&] {
      Log log;
      {
        Prefs p(log);
        if (!p.open(dataDir())) return 1;
        p.setInt("n", 42);
        p.setFloat("f", 0.25f);
        p.setString("s", "child");
        p.increaseFunds("gold", 5);
        p.addPurchase("sword");
        if (c.end == End::Commit && !p.commit()) return 2;
        if (c.end != End::Destructor) _exit(0);  // no destructor, as in a crash right here
      }
      return 0;
    });
    ASSERT_EQ(rc, 0);

    auto p = openStore(log_);
    EXPECT_EQ(p->has("n"), c.persisted);
    if (c.persisted) {
      EXPECT_EQ(p->getInt("n"), 42);
      EXPECT_EQ(p->getFloat("f"), 0.25f);
      EXPECT_EQ(p->getString("s"), "child");
      EXPECT_EQ(p->getFunds("gold"), 5);
      EXPECT_EQ(p->getPurchaseCount("sword"), 1);
    } else {
      EXPECT_EQ(p->getFunds("gold"), 0);
      EXPECT_FALSE(p->isPurchased("sword"));
    }
  }
}

// A game that saves every frame: 20 keys of mixed types plus gold all hold the frame number.
constexpr int kFrameKeys = 20;

std::string frameKey(int i) { return "k" + std::to_string(i); }

// Frame 7 gives k0 = 7, k1 = 7.0 and k2 = "frame 7". Gold goes up by one per call, so it equals
// the frame number only if frames start at 0, rise by one and are each stored whole, exactly once.
void writeFrame(Prefs& p, int frame) {
  for (int i = 0; i < kFrameKeys; ++i) {
    switch (i % 3) {
      case 0: p.setInt(frameKey(i), frame); break;
      case 1: p.setFloat(frameKey(i), float(frame)); break;
      default: p.setString(frameKey(i), "frame " + std::to_string(frame)); break;
    }
  }
  p.setInt("frame", frame);
  p.increaseFunds("gold", 1);
}

// Returns a description of the first key that disagrees with "frame", empty when consistent.
std::string inconsistency(const Prefs& p) {
  const int frame = p.getInt("frame", -1);
  if (p.getFunds("gold") != frame) return "gold " + std::to_string(p.getFunds("gold"));
  for (int i = 0; i < kFrameKeys; ++i) {
    const std::string k = frameKey(i);
    bool same = false;
    switch (i % 3) {
      case 0: same = p.getInt(k, -1) == frame; break;
      case 1: same = p.getFloat(k, -1) == float(frame); break;
      default: same = p.getString(k) == "frame " + std::to_string(frame); break;
    }
    // Shows the key through all three getters, since the wrong type is a possible cause too. A
    // float key holding 7 reads "k4 = 0/7.000000/".
    if (!same) return k + " = " + std::to_string(p.getInt(k)) + "/" +
                      std::to_string(p.getFloat(k)) + "/" + p.getString(k);
  }
  return {};
}

// Five times over, a child commits frames as fast as it can and is killed at a random moment,
// perhaps in the middle of a commit. The file must then open without complaint, hold one complete
// frame, and be no older than the first frame the child reported. Each run continues from the
// frame the last one left.
TEST_F(PrefsProcess, KilledWriterLeavesAConsistentFrame) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  {
    auto p = openStore(log_);  // frame 0: nothing written yet, gold 0
    p->setInt("frame", 0);
    ASSERT_TRUE(p->commit());
  }

  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // Not runChild, which waits for the child to finish: here the parent has to act while the
    // child is still running.
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      Log log;
      Prefs p(log);
      if (!p.open(dataDir())) _exit(1);
      int frame = p.getInt("frame");
      // Bounds the child's life in case the parent dies before killing it. The exit codes tell
      // what went wrong: 1 for open, 2 for commit, 3 for running out of time.
      const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      bool reported = false;
      while (std::chrono::steady_clock::now() < stop) {
        writeFrame(p, ++frame);
        if (!p.commit()) _exit(2);
        if (!reported) {
          // Tells the parent the first frame this run made durable.
          reported = write(ready[1], &frame, sizeof frame) == sizeof frame;
          close(ready[1]);
        }
      }
      _exit(3);
    }
    // The parent must close its own write end, otherwise read would block forever if the child
    // exits without reporting. With it closed, read returns 0 and started becomes false.
    close(ready[1]);
    int firstCommitted = -1;
    const bool started = read(ready[0], &firstCommitted, sizeof firstCommitted) ==
                         sizeof firstCommitted;
    close(ready[0]);
    if (started)
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    // Comes before the assertions, so no child is left running when one of them fails. If it has
    // already exited, it stays a zombie until waitpid and the signal has no effect.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "child exited early with status " << status;
    ASSERT_TRUE(WIFSIGNALED(status)) << "child was not running any more";

    Log reopenLog;
    auto p = openStore(reopenLog);
    EXPECT_TRUE(reopenLog.lines().empty()) << reopenLog.lines()[0].text;
    // Greater is normal, as the child goes on committing between its report and the kill.
    EXPECT_GE(p->getInt("frame"), firstCommitted) << "a committed frame was lost";
    EXPECT_EQ(inconsistency(*p), "") << "at frame " << p->getInt("frame");
  }
  for (const auto& e : fs::directory_iterator(dataDir()))
    EXPECT_FALSE(e.path().filename().string().starts_with("prefs.db.damaged")) << e.path();
}

}  // namespace
}  // namespace sx
