// A store file the player cannot use this run is never mistaken for a damaged one, and saved
// values the game cannot hold read as their defaults with a log line.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"

namespace sx {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  Folder() {
    // mkdtemp writes the unique name over the X's, so it needs this writable string and not a
    // literal.
    std::string pattern = (fs::temp_directory_path() / "stomrax-prefs-hostile-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~Folder() {
    // The error_code form reports a failed removal through `ec` instead of throwing out of a
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void sql(sqlite3* h, const char* text) {
  char* err = nullptr;
  // SQLite fills `err` only on failure, so it is checked before being streamed. sqlite3_free
  // accepts null.
  EXPECT_EQ(sqlite3_exec(h, text, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
}

// The Prefs object is gone when this returns, so the caller works on the files after its
// destructor has run. A failed ASSERT leaves this helper but not the test that called it.
void writeStore(const fs::path& dir) {
  Log log;
  Prefs p(log);
  ASSERT_TRUE(p.open(dir));
  p.setInt("CurrentLevel", 7);
  p.commit();
}

// Looks at the names directly inside the folder and does not descend into subfolders.
bool anythingMovedAside(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
  return false;
}

bool logged(const Log& log, LogLevel level, const std::string& fragment) {
  for (const auto& l : log.lines())
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

TEST(PrefsNotDamaged, AStoreThatCannotBeOpenedIsLeftUntouchedAndTheRunKeepsPrefsInMemory) {
  struct Case {
    const char* name;
    // Prepares the folder; returns what keeps the trouble going while the store opens.
    std::function<std::shared_ptr<void>(const fs::path& dir, const fs::path& db)> trouble;
  } cases[] = {
      {"AFolderInPlaceOfTheFile",
       [](const fs::path&, const fs::path& db) {
         // Creating the child makes prefs.db itself a folder, and one that is not empty.
         fs::create_directories(db / "inside");
         return std::shared_ptr<void>();
       }},
      {"AFolderInPlaceOfTheJournal",
       [](const fs::path& dir, const fs::path& db) {
         writeStore(dir);
         // SQLite keeps its write-ahead log in a file with this suffix, so a folder of that name
         // blocks it while the store itself is intact.
         fs::create_directories(db.string() + "-wal");
         return std::shared_ptr<void>();
       }},
      {"AnotherWriterHoldsTheLock",
       [](const fs::path& dir, const fs::path& db) {
         writeStore(dir);
         sqlite3* h = nullptr;
         EXPECT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
         // Leaves the transaction open to hold the lock. The journal mode changes first because in
         // WAL mode an exclusive transaction does not shut out readers.
         sql(h, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES('x', 1, 1);");
         // The connection travels as a shared_ptr<void> whose deleter closes it. Closing rolls
         // back the open transaction, so the extra row is never saved.
         return std::shared_ptr<void>(h, [](void* p) { sqlite3_close(static_cast<sqlite3*>(p)); });
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    const fs::path db = dir.path / "prefs.db";
    // Must live until the end of the case, or the lock would be gone before open is tried.
    // Declared after `dir`, it is released before the folder is removed.
    auto keep = c.trouble(dir.path, db);
    const std::string before = fs::is_regular_file(db) ? bytesOf(db) : "";

    Log log;
    Prefs p(log);
    EXPECT_FALSE(p.open(dir.path));
    EXPECT_TRUE(logged(log, LogLevel::Error, "the file is left as it is and this run keeps preferences in memory only"))
        << (log.lines().empty() ? "" : log.lines()[0].text.substr(0, 300));
    EXPECT_FALSE(anythingMovedAside(dir.path));
    EXPECT_TRUE(fs::exists(db));
    if (fs::is_regular_file(db)) {
      // Compared inside EXPECT_TRUE, so a failure prints the message and not the bytes of two
      // databases.
      EXPECT_TRUE(bytesOf(db) == before) << "the player's progress is untouched";
    }
    p.setInt("CurrentLevel", 3);
    EXPECT_EQ(p.getInt("CurrentLevel"), 3) << "the run goes on with an in-memory store";
    // The value above is readable, but commit reports false because nothing reaches the disk in
    // this run.
    EXPECT_FALSE(p.commit());
  }
}

TEST(PrefsNotDamaged, AnEmptyFileIsANewStoreWithALogLineAndACutOneGoesAside) {
  struct Case {
    const char* name;
    std::string bytes;
    LogLevel level;
    std::string message;
    bool movedAside;
  } cases[] = {
      {"Empty", "", LogLevel::Warning, "is empty (0 bytes); starting a new store in it", false},
      {"OneByte", "S", LogLevel::Error, "is damaged (cut to 1 byte); moved it to", true},
      {"CutInTheHeader", "SQLite format 3", LogLevel::Error, "is damaged (cut to 15 bytes); moved it to", true},
  };
  // Zero bytes counts as a new store and stays in place, while 1 or 15 bytes counts as a cut one
  // and is moved. An SQLite header string is 16 bytes with its closing zero, so "SQLite format 3"
  // stops one short.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    const fs::path db = dir.path / "prefs.db";
    std::ofstream(db, std::ios::binary) << c.bytes;
    Log log;
    Prefs p(log);
    EXPECT_TRUE(p.open(dir.path));
    EXPECT_TRUE(logged(log, c.level, c.message)) << (log.lines().empty() ? "no log line" : log.lines()[0].text);
    EXPECT_EQ(anythingMovedAside(dir.path), c.movedAside);
    p.setInt("k", 1);
    EXPECT_TRUE(p.commit()) << "the new store saves";
  }
}

TEST(PrefsSavedValues, ValuesTheGameCannotHoldReadAsTheirDefaultsWithALogLine) {
  Folder dir;
  writeStore(dir.path);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path / "prefs.db").c_str(), &h), SQLITE_OK);
  // The rows are written past Prefs, which could not store them itself. The second column is the
  // kind of value: 1 for an int, 2 for a float, 3 for text. 'small' lies one below the lowest int
  // and 'edge' exactly on it.
  sql(h,
      "INSERT INTO prefs VALUES('big', 1, 9999999999), ('small', 1, -2147483649), ('words', 1, 'ten'),"
      " ('half', 1, 2.5), ('huge', 2, 1e300), ('letters', 2, 'x'), ('bytes', 3, x'00ff'), ('edge', 1, -2147483648);");
  sqlite3_close(h);

  struct Case {
    const char* key;
    const char* message;  // empty: the value reads back
  } cases[] = {
      {"big", "prefs: saved \"big\" holds 9999999999, beyond the range of an int; it reads as its default"},
      {"small", "prefs: saved \"small\" holds -2147483649, beyond the range of an int; it reads as its default"},
      {"words", "prefs: saved \"words\" is not a whole number; it reads as its default"},
      {"half", "prefs: saved \"half\" is not a whole number; it reads as its default"},
      {"huge", "prefs: saved \"huge\" is beyond the range of a float; it reads as its default"},
      {"letters", "prefs: saved \"letters\" is not a number; it reads as its default"},
      {"bytes", "prefs: saved \"bytes\" is not text; it reads as its default"},
      {"edge", ""},
  };
  Log log;
  Prefs p(log);
  ASSERT_TRUE(p.open(dir.path));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    if (*c.message) {
      EXPECT_TRUE(logged(log, LogLevel::Warning, c.message));
      // A value that cannot be used counts as absent: has() is false, and the getters of all three
      // types return the caller's default, whichever kind was saved.
      EXPECT_FALSE(p.has(c.key));
      EXPECT_EQ(p.getInt(c.key, 11), 11);
      EXPECT_EQ(p.getFloat(c.key, 1.5f), 1.5f);
      EXPECT_EQ(p.getString(c.key, "d"), "d");
    } else {
      // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would
      // be applied after the literal is read.
      EXPECT_EQ(p.getInt(c.key), -2147483647 - 1);
    }
  }
  EXPECT_EQ(p.getInt("CurrentLevel"), 7) << "good values beside them still read";
}

TEST(PrefsSavedValues, AnIntOutsideTheRangeTheGameUsesReadsAsTheDefault) {
  Log log;
  // Never opened, so the values live in memory and no folder is needed.
  Prefs p(log);
  struct Case {
    int saved;
    int read;
  } cases[] = {{2147483647, 4}, {-2147483647 - 1, 4}, {-1, 4}, {101, 4}, {0, 0}, {100, 100}, {37, 37}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    // Cleared for each case, so a warning from an earlier one cannot satisfy the check below.
    log.clear();
    p.setInt("Level", c.saved);
    // Both ends of the range are allowed: 0 and 100 read back, while -1 and 101 give the default 4
    // instead of the nearest end. A warning is expected exactly when the value read differs from
    // the one saved.
    EXPECT_EQ(p.getIntInRange("Level", 4, 0, 100), c.read);
    EXPECT_EQ(logged(log, LogLevel::Warning,
                     "prefs: saved \"Level\" = " + std::to_string(c.saved) + " is outside 0 to 100; it reads as 4"),
              c.read != c.saved);
  }
}

TEST(PrefsSavedValues, ARecordSetAsideIsKeptUnderItsOwnKeyAndGoneFromTheOld) {
  Log log;
  Prefs p(log);
  p.setString("LevelData", "{broken");
  // An older record already holds the key that setAside moves to. It is overwritten, so the latest
  // bad record is the one kept.
  p.setString("LevelData.damaged", "older");
  p.setAside("LevelData", "not JSON");
  EXPECT_FALSE(p.has("LevelData"));
  EXPECT_EQ(p.getString("LevelData.damaged"), "{broken");
  EXPECT_TRUE(logged(log, LogLevel::Error,
                     "prefs: saved \"LevelData\" cannot be used (not JSON); moved it to \"LevelData.damaged\""));
}

}  // namespace
}  // namespace sx
