#pragma once
// Street furniture the creature smashes, and the sounds it makes doing so.
//
// PropsDestroyer marks a destructible prop: destroying it heals the player a little, shatters it
// when asked, pays score to the quest driver and, two seconds later, drops its box collider so
// nothing meets it any more. SoundManager (one per level) plays an impact clip chosen by words in
// the touched object's name. burnObjects sets things tagged "CanBurn" alight.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"

namespace sx {

class AudioSource;
class Collider;
class QuestManager;
class StatusC;

class PropsDestroyer : public Behaviour {
public:
  bool destroyWithAttack = false;  // body contact leaves it standing; only attacks break it
  Ref<GameObject> popUp;           // set: destroying it pays score (only its presence counts)
  int Gain = 0;                    // base score
  int gainTolerance = 7;           // the pay is Gain - gainTolerance .. Gain + gainTolerance - 1
  Ref<GameObject> Player;
  Ref<QuestManager> QM;
  Ref<StatusC> statusC;  // the player's, found on the first destruction

  // A destroyed prop drops its box collider this long after the call (seconds).
  static constexpr float kColliderSeconds = 2;

  static void describe(Describe<PropsDestroyer>& d);
  static void validate(const PropsDestroyer& p, LoadContext& ctx);

  // Heals, pays and (with explode) shatters again on every call: a prop keeps no "destroyed"
  // flag, it stops being hit once its collider is gone.
  void DestroyProp(bool explode);

  void Awake() override;
  void Start() override;

private:
  Routine DestroyNow(bool explode);
};

class SoundManager : public Behaviour {
public:
  enum class Impact { None, Metal, Wood, Grass, Building };

  std::vector<Asset<AudioClip>> MetalSound;
  float metalsVol = 0.2f;
  std::vector<Asset<AudioClip>> WoodSound;
  float woodsVol = 1;
  std::vector<Asset<AudioClip>> GrassSound;
  float grassVol = 0.6f;
  std::vector<Asset<AudioClip>> BuildingHitSound;
  float buildingHitVol = 1;
  Ref<AudioSource> AS;  // the source on this object
  static inline Ref<SoundManager> ins;

  static void describe(Describe<SoundManager>& d);

  // The category for an object's name: case-sensitive words, wood tested before metal before
  // grass before building; None when no word is there.
  static Impact impactOf(std::string_view name);

  // One random clip of the name's category, over whatever the source plays.
  void PlaySound(const std::string& name);

  void Awake() override;
  void OnDestroy() override;
};

class burnObjects : public Behaviour {
public:
  Template firePrefab;  // spawned on what starts burning

  static void describe(Describe<burnObjects>& d) { d.SX_FIELD(firePrefab); }

  void OnTriggerEnter(Collider& other) override;

private:
  // Turning a collider solid makes the physics world meet it afresh; it burns once.
  std::vector<Ref<Collider>> burnt_;
};

}  // namespace sx
