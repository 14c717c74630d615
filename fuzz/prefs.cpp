// Saved values: the input is the prefs.db file. Opening it, reading every key the game reads,
// the level record, then writing and closing must never crash, whatever the file holds.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/prefs/Prefs.h"
#include "game/play/LevelData.h"
#include "game/play/PrefKeys.h"
#include "fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // In memory when the machine has a RAM disk: each input is a file written and opened.
  static const fs::path dir = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                              ("stomrax-fuzz-prefs-" + std::to_string(getpid()));
  static const struct Cleanup {
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } cleanup;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  {
    std::ofstream out(dir / "prefs.db", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  sx::Log log;
  log.setCapacity(64);
  {
    sx::Prefs prefs(log);
    prefs.open(dir);
    namespace pref = sx::pref;
    for (const pref::IntKey& k : {pref::CurrentLevel, pref::Complete, pref::setTexture, pref::jungleLock,
                                  pref::currentQuest, pref::S_Atk, pref::AttackCount0, pref::AttackCount1})
      pref::set(prefs, k, pref::get(prefs, k));
    (void)pref::get(prefs, pref::sceneIndex);
    (void)prefs.getFunds("coins");
    prefs.increaseFunds("coins", 5);
    prefs.addPurchase("skin1");
    if (auto record = sx::LevelData::load(prefs, pref::LevelRecord.name)) record->save(prefs, pref::LevelRecord.name);
    prefs.commit();
  }
  return 0;
}
