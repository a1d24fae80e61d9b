#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/WheelCollider.h"

namespace tx {
class AudioSource;
class ParticleSystem;
class RigidBody;
class SceneObject;
}  // namespace tx

class Zelk_CarControllerV3;
class Zelk_Skidmarks;

// One wheel of a car, on the object of its engine wheel collider ("FL", "FR", "RL", "RR"). The car's
// controller sets it up (Init) and drives it: every physics step FixedUpdateThis reads the wheel's speed and
// slip, lays skid marks, raises dust, applies the friction curves and plays the skid sound; every frame
// WheelAlign spins and steers the visible wheel mesh.
class Zelk_WheelCollider : public tx::Component {
  TX_COMPONENT(Zelk_WheelCollider)
 public:
  tx::Ref<Zelk_CarControllerV3> carController;
  tx::Ref<tx::RigidBody> rigid;
  tx::Ref<tx::WheelCollider> wheelCollider;
  std::vector<tx::Ref<Zelk_WheelCollider>> allWheelColliders;  // the car's other wheels
  tx::Ref<tx::SceneObject> wheelModel;

  float wheelRotation = 0.0f;  // accumulated spin of the mesh, degrees
  float steerAngle = 0.0f;
  float totalSlip = 0.0f;
  float rpm = 0.0f;
  float wheelRPMToSpeed = 0.0f;  // wheel speed, about km/h

  tx::Ref<Zelk_Skidmarks> skidmarks;
  int lastSkidmark = -1;
  float wheelSlipAmountSideways = 0.0f;
  float wheelSlipAmountForward = 0.0f;

  float orgSidewaysStiffness = 1.0f;
  float orgForwardStiffness = 1.0f;
  tx::WheelFrictionCurve forwardFrictionCurve;
  tx::WheelFrictionCurve sidewaysFrictionCurve;

  tx::Ref<tx::AudioSource> audioSource;  // skid sound (not on AI cars)
  tx::Ref<tx::ParticleSystem> emission;  // ground dust
  float tractionHelpedSidewaysStiffness = 1.0f;

  float minForwardStiffness = 0.75f;
  float maxForwardStiffness = 1.0f;
  float minSidewaysStiffness = 0.75f;
  float maxSidewaysStiffness = 1.0f;

  bool isBackWheel = false;
  tx::WheelHit wheelHit;  // last ground contact; all zero while airborne
  bool isGround = false;
  bool initialized = false;

  // Set-up, called by the car's controller (not in the garage).
  void Init(Zelk_Skidmarks* skidmarks, const tx::SceneObject* groundParticles);
  // The wheel's physics step, called by the controller.
  void FixedUpdateThis();
  // Mesh pose, called by the controller every frame.
  void WheelAlign();
  void Frictions();
  static tx::WheelFrictionCurve SetFrictionCurves(const tx::WheelFrictionCurve& curve, float extremumSlip,
                                                  float extremumValue, float asymptoteSlip,
                                                  float asymptoteValue);

  // The wheel side of the handling presets.
  void SetSimulator();
  void SetRacing();
  void SetSemiArcade();
  void SetDrift();
  void SetFun();
  void SetCustom();

  // Garage: puts the wheel mesh on the ground below the wheel.
  void WheelHight();
  // Results screen: silences the skid sound.
  void SetAudioMute();

  void SkidMarks(const tx::WheelHit& hit);
  void Drift();
  void Audio();
  // True when another wheel of the car slips more than this one.
  bool isSkidding() const;

  // The ground-contact query: isGround and wheelHit.
  bool queryGround();
  // Brings the curves this wheel holds to its engine wheel collider.
  void writeCurves();

 private:
  void applyShape(float fwdExS, float fwdExV, float fwdAsS, float fwdAsV, float sideExS, float sideExV,
                  float sideAsS, float sideAsV);
  bool isFrontWheel() const;
};
