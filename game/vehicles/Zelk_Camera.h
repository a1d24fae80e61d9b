#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vec.h"
#include "engine/physics/PhysicsTypes.h"

namespace tx {
class AudioClip;
class Camera;
class RigidBody;
}  // namespace tx
class Zelk_FixedCamera;
class Zelk_HoodCamera;
class Zelk_WheelCamera;

// The race camera rig: follows the player's car in a chase view (TPS), from the bonnet (FPS) or from the
// roadside (FIXED); widens its field of view with speed, rolls with the phone's tilt, turns the
// opponents' labels to itself and holds the crash clips. After the finish it cycles five views itself.
// The object carrying it is moved in world space; its child `pivot` is rolled; `cam` hangs below that.
class Zelk_Camera : public tx::Component {
  TX_COMPONENT(Zelk_Camera)
 public:
  enum class CameraMode { TPS = 0, FPS = 1, WHEEL = 2, FIXED = 3 };

  // The lens: a rival 1 m away is never cut open, even at the widest nitro view; the far plane reaches
  // across the largest track's ground, and a 24-bit depth buffer (whose precision the near plane
  // decides) still separates the road from what lies on it where the fog closes in.
  static constexpr float kNearClip = 0.1f;
  static constexpr float kFarClip = 2000.0f;

  static inline tx::Ref<Zelk_Camera> Instance;

  tx::Ref<Zelk_FixedCamera> fixedCam;
  tx::Ref<tx::SceneObject> playerCar;
  tx::Ref<tx::RigidBody> playerRigid;
  tx::Ref<tx::Camera> cam;
  tx::Ref<tx::SceneObject> pivot;
  CameraMode cameraMode = CameraMode::TPS;
  float targetMaxRotationDamping = 8;
  float maxRotationDamping = 8;
  float distance = 2;
  float height = 2;
  float heightDamping = 10;
  float rotationDamping = 3;
  float targetFieldOfView = 60;
  float minimumFOV = 55, maximumFOV = 70;
  float hoodCameraFOV = 70;
  float wheelCameraFOV = 60;
  float maximumTilt = 15;
  float tiltAngle = 0;
  int cameraSwitchCount = 0;
  tx::Ref<Zelk_HoodCamera> hoodCam;
  tx::Ref<Zelk_WheelCamera> wheelCam;
  tx::Vec3 targetPosition;
  float speed = 0;
  float index = 0;
  int speedf = 200;
  float angle = 0;
  float Yspeed = 0, xspeed = 0, vfudu = 0;
  std::vector<tx::Ref<tx::SceneObject>> lookatMe;
  std::shared_ptr<tx::AudioClip> carColTie, carColMutou, carColLuZhang, carColCar;
  float steerAngle = 0;
  float orgSteerAngle = 40;
  bool autoChange = false;
  float timer = 0;
  int autoCurrentCameraIndex = 0;
  float changeTime = 3;

  // Takes the car set in playerCar: its body and mounts (a car without a bonnet mount gets one), frees
  // the rig, places it behind the car and applies the car's camera size.
  void GetPlayerCar();
  // The rig jumps onto the car, pitched down 10 degrees; a rig riding a mount stays on it.
  void SetStartCameraPos();
  void InitCameraType(int t);
  void PlayerChangeCamera();
  void SetTPS();
  void SetFPS();
  void SetFIXED();
  // The next view of the cycle that runs after the finish.
  void AutoChange();
  void CameraConfig0();
  void CameraConfig1();
  void CameraConfig2();
  void RegisterLookAtMeTran(tx::SceneObject& tra);
  void Shake0();
  // An impact in the chase view: the field of view wobbles and settles.
  void Collision(const tx::Vec3& relativeVelocity, const tx::Vec3& normal);

  void onCreate() override;
  void onFrame() override;
  void onLateFrame() override;

 private:
  void chase(float dt);
  void turnLabels();
  void setView(float viewAngle, float viewDistance, float viewHeight);
};

// The roadside camera: watches the car from a point beside the road and jumps ahead when it loses it.
class Zelk_FixedCamera : public tx::Component {
  TX_COMPONENT(Zelk_FixedCamera)
 public:
  // Our car origins sit on the road: the camera keeps sight of, and looks out from, this far above one.
  static constexpr float kCarSightHeight = 1.0f;

  tx::Ref<tx::SceneObject> currentCar;
  tx::Ref<Zelk_Camera> zelkCamera;
  float maxDistance = 50;
  float distance = 0;
  float minimumFOV = 20, maximumFOV = 60;
  float timer = 0;
  float updateInSeconds = 0.05f;
  int changeNum = 0;

  void CheckCulling();
  void ChangePosition();
  void onLateFrame() override;

 private:
  // First hit along the ray of something that is neither part of the car nor a trigger.
  std::optional<tx::RaycastHit> solidHit(const tx::Vec3& origin, const tx::Vec3& direction,
                                         float length) const;
};

// Mount point of the bonnet view on a car template.
class Zelk_HoodCamera : public tx::Component {
  TX_COMPONENT(Zelk_HoodCamera)
 public:
  void onStart() override;
  // Switches the mount's body interpolation off for one physics step (the view settles without a jump).
  void FixShake();

  // The mount of a car that has none, placed from its bounds just above the bonnet, ahead of the
  // windscreen; the car's own mount when it has one.
  static Zelk_HoodCamera* EnsureOn(tx::SceneObject& car);

 private:
  tx::Routine FixShakeRoutine();
};

// Mount point of a wheel view; no view selects it.
class Zelk_WheelCamera : public tx::Component {
  TX_COMPONENT(Zelk_WheelCamera)
};

// Optional on a car template: the chase distance and height for that car, measured from its size.
class Zelk_CameraConfig : public tx::Component {
  TX_COMPONENT(Zelk_CameraConfig)
 public:
  bool automatic = true;
  float distance = 10;
  float height = 5;

  void onCreate() override;
  void SetCameraSettings();
};

// World bounds of the mesh renderers below `root` (particles and trails are not meshes), as the car
// stands now; false when it has none.
bool CarRendererBounds(const tx::SceneObject& root, tx::Vec3& min, tx::Vec3& max);
