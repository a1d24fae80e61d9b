/*
 * Simulates the wheels of a vehicle body as rays with springs and tyre friction, and keeps each
 * wheel's settings and last contact. Enabling a wheel registers it with the scene's physics world;
 * disabling or destroying it takes it out again. The step casts a ray per wheel, turns the
 * extension into suspension load, then turns load and slip into tyre forces on the body. Spin,
 * extension and contact are stored back on the wheel, where the pose, rpm and ground hit queries
 * read them until the next step.
 */
#include "engine/physics/WheelCollider.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace tx {

namespace {

// Below this ground speed slip is measured against it, so slip stays finite at a standstill.
constexpr float kMinSlipSpeed = 0.5f;

float clampMagnitude(float x, float limit) { return x > limit ? limit : (x < -limit ? -limit : x); }

}  // namespace

// Rises along a parabola to the extremum, then eases down to the asymptote; the sign of the slip
// is dropped. With extremum 1 at slip 0.4 and asymptote 0.5 at 0.8, slip 0.2 gives 1 * 0.5 * 1.5 =
// 0.75, and slip 0.6 gives 1 - 0.5 * 0.5 = 0.75.
float WheelFrictionCurve::evaluate(float slip) const {
  float s = std::fabs(slip);
  float exS = extremumSlip > 0 ? extremumSlip : 0.0f;
  if (s < exS) {
    float t = s / exS;
    return extremumValue * t * (2.0f - t);  // steepest at rest, flat at the extremum
  }
  // Keeps the division below from a zero or negative width when the two slips coincide or are
  // swapped.
  if (asymptoteSlip <= exS) return asymptoteValue;
  if (s < asymptoteSlip) {
    float u = (s - exS) / (asymptoteSlip - exS);
    return extremumValue + (asymptoteValue - extremumValue) * (u * u * (3.0f - 2.0f * u));
  }
  return asymptoteValue;
}

// Copies settings only: registration, contact, extension and spin are left out, so a copy does not
// pass for a wheel the world already holds.
WheelCollider::WheelCollider(const WheelCollider& o)
    : Component(o),
      radius_(o.radius_),
      suspensionDistance_(o.suspensionDistance_),
      spring_(o.spring_),
      center_(o.center_),
      mass_(o.mass_),
      wheelDampingRate_(o.wheelDampingRate_),
      forceAppPointDistance_(o.forceAppPointDistance_),
      rollingResistance_(o.rollingResistance_),
      forwardFriction_(o.forwardFriction_),
      sidewaysFriction_(o.sidewaysFriction_),
      motorTorque_(o.motorTorque_),
      brakeTorque_(o.brakeTorque_),
      steerAngle_(o.steerAngle_),
      staticGroundOnly_(o.staticGroundOnly_) {}

WheelCollider::~WheelCollider() {
  if (world_) world_->removeWheel(*this);
}

void WheelCollider::setRadius(float r) {
  // Written as a negation so that NaN is refused too. The step divides by an inertia built from
  // radius and mass, so neither may reach zero.
  if (!(r > 0)) {
    Log::error("wheel collider on '" + transform().path() + "': radius " + std::to_string(r) +
               " must be positive");
    return;
  }
  radius_ = r;
}

void WheelCollider::setSuspensionDistance(float d) {
  if (!(d >= 0)) {
    Log::error("wheel collider on '" + transform().path() + "': suspension distance " + std::to_string(d) +
               " must not be negative");
    return;
  }
  suspensionDistance_ = d;
}

void WheelCollider::setMass(float kg) {
  if (!(kg > 0)) {
    Log::error("wheel collider on '" + transform().path() + "': mass " + std::to_string(kg) +
               " must be positive");
    return;
  }
  mass_ = kg;
}

// Spin is in radians per second: 2 pi of it is one turn a second, or 60 rpm.
float WheelCollider::rpm() const { return spin_ * 60.0f / (2.0f * kPi); }

bool WheelCollider::getGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

void WheelCollider::getWorldPose(Vec3& pos, Quat& rot) const {
  const Transform& t = transform();
  Vec3 up = t.up();
  float e = extension_ < 0 ? suspensionDistance_ : clamp(extension_, 0.0f, suspensionDistance_);
  pos = t.transformPoint(center_) - up * e;
  // Applied right to left: the roll about the axle first, then the steering, then the object's own
  // rotation, so the axle steers with the wheel.
  rot = t.rotation() * Quat::angleAxis(steerAngle_, Vec3::up()) * Quat::angleAxis(spinAngle_, Vec3::right());
}

RigidBody* WheelCollider::attachedRigidbody() const {
  // The search starts at the wheel's own object and passes over disabled bodies, so the nearest
  // active one up the hierarchy wins.
  for (const SceneObject* o = &object(); o;
       o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
    RigidBody* rb = o->getComponent<RigidBody>();
    if (rb && rb->isActiveAndEnabled()) return rb;
  }
  return nullptr;
}

void WheelCollider::onEnable() {
  Scene* s = object().scene();
  if (s && !s->dormant()) s->extension<PhysicsWorld>().addWheel(*this);
}

void WheelCollider::onDisable() {
  if (world_) world_->removeWheel(*this);
  grounded_ = false;
}

// One wheel's working values, carried between the passes of a step.
struct WheelCollider::StepState {
  bool grounded = false;
  Vec3 up, point, normal, forward, side, velocity;
  float extension = 0;
  float suspension = 0;  // newtons along the travel
  float load = 0;        // newtons along the ground normal
  float surface = 1;     // grip of the ground relative to the default material
  Ref<Collider> collider;
  RigidBody* groundBody = nullptr;
};

// The passes must stay separate: the damper limit needs the count of grounded wheels, and the
// tyres need the total load. Velocities are all read in the first pass, before any wheel has
// pushed the body.
void WheelCollider::simulate(PhysicsWorld& world, RigidBody& body, const std::vector<WheelCollider*>& wheels,
                             float dt) {
  if (dt <= 0 || wheels.empty()) return;
  thread_local std::vector<StepState> states;
  states.assign(wheels.size(), StepState{});
  const float mass = body.mass();
  const Vec3 gravity = body.useGravity() ? world.gravity() : Vec3{};

  // Contact: one ray per wheel down its travel, from the top of the tyre so a deeply compressed
  // wheel still finds the ground.
  int grounded = 0;
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider& w = *wheels[i];
    StepState& s = states[i];
    const Transform& t = w.transform();
    s.up = t.up().normalized();
    Vec3 centre = t.transformPoint(w.center_);
    float r = w.radius_;
    LayerMask mask = Layers::collisionMask(w.object().layer);
    const Vec3 from = centre + s.up * r;
    const float reach = w.suspensionDistance_ + 2.0f * r;
    auto hit = w.staticGroundOnly_
                   ? world.raycast(from, -s.up, reach, mask, QueryTriggers::Ignore, QueryBodies::Ignore)
                   : world.raycastIgnoring(&body, from, -s.up, reach, mask, QueryTriggers::Ignore);
    if (!hit) continue;
    s.grounded = true;
    ++grounded;
    // With radius 0.3 and travel 0.2 the ray is 0.8 long: a hit at 0.7 gives extension 0.1, and
    // one at 0.5 gives -0.1, ground pushed past the top of the travel.
    s.extension = hit->distance - 2.0f * r;
    s.point = hit->point;
    s.normal = hit->normal;
    s.collider = hit->collider;
    s.groundBody = hit->rigidbody.get();
    s.surface =
        hit->collider ? hit->collider->material().dynamicFriction / PhysicMaterial::kDefaultFriction : 1.0f;
    Vec3 heading = t.rotation() * (Quat::angleAxis(w.steerAngle_, Vec3::up()) * Vec3::forward());
    s.forward = Vec3::projectOnPlane(heading, s.normal).normalized();
    s.side = s.normal.cross(s.forward).normalized();
    s.velocity = body.getPointVelocity(s.point);
    // Slip is measured against the ground's own motion, so a wheel resting on a moving body does
    // not skid.
    if (s.groundBody) s.velocity -= s.groundBody->getPointVelocity(s.point);
  }

  // Suspension: spring about the target position plus damper; the damper may at most stop the
  // wheel's share of the body in one step, so stiff dampers cannot throw the car.
  float totalLoad = 0;
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider& w = *wheels[i];
    StepState& s = states[i];
    if (!s.grounded) continue;
    // Target position 0 rests the spring at full droop, 1 at the top of the travel.
    float target = w.suspensionDistance_ * (1.0f - clamp01(w.spring_.targetPosition));
    float springForce = w.spring_.spring * (target - s.extension);
    float compressionSpeed = -s.velocity.dot(s.up);
    // For 1200 kg on 4 grounded wheels closing at 0.5 m/s with a 0.02 s step, the limit is 300 *
    // 0.5 / 0.02 = 7500 N.
    float damperLimit = mass / static_cast<float>(grounded) * std::fabs(compressionSpeed) / dt;
    float damperForce = clampMagnitude(w.spring_.damper * compressionSpeed, damperLimit);
    // The suspension can only push: a rebound damper stronger than the spring must not pull the
    // body to the ground.
    s.suspension = std::max(0.0f, springForce + damperForce);
    s.load = s.suspension * std::max(0.0f, s.up.dot(s.normal));
    totalLoad += s.load;
  }

  // Tyres and spin.
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider& w = *wheels[i];
    StepState& s = states[i];
    const float r = w.radius_;
    const float inertia = 0.5f * w.mass_ * r * r;

    // Motor and bearing damping first, then the brake and the rolling resistance, which stop the
    // wheel but never turn it back.
    float spin = (w.spin_ + dt * w.motorTorque_ / inertia) / (1.0f + dt * w.wheelDampingRate_ / inertia);
    float brakeImpulse = (w.brakeTorque_ + (s.grounded ? w.rollingResistance_ * s.load * r : 0.0f)) * dt;
    float brakeLeft = 0;
    bool locked = false;
    // Compares angular impulses. At inertia 0.9 and spin 10 the wheel holds 9; a brake impulse of
    // 30 stops it and leaves 21 to resist the ground.
    if (std::fabs(spin) * inertia <= brakeImpulse) {
      brakeLeft = brakeImpulse - std::fabs(spin) * inertia;
      spin = 0;
      locked = brakeImpulse > 0;
    } else {
      spin -= (spin > 0 ? 1.0f : -1.0f) * brakeImpulse / inertia;
    }

    if (!s.grounded) {
      w.grounded_ = false;
      w.extension_ = w.suspensionDistance_;
      w.spin_ = spin;
      w.spinAngle_ = std::fmod(w.spinAngle_ + spin * dt * kRad2Deg, 360.0f);
      continue;
    }

    // The wheel's share of the body, by load; the most tyre force that only stops the slide.
    float share = totalLoad > 0 ? mass * s.load / totalLoad : 0.0f;
    // This step's gravity is counted in, so the tyre force also cancels the pull of a slope
    // instead of trailing it by a step.
    float vLong = s.velocity.dot(s.forward) + gravity.dot(s.forward) * dt;
    float vSide = s.velocity.dot(s.side) + gravity.dot(s.side) * dt;
    float ref = std::max(std::fabs(vLong), kMinSlipSpeed);
    float grip = s.load * s.surface;
    float fx = 0, fy = 0;
    if (share > 0 && grip > 0) {
      float slipIn = (spin * r - vLong) / ref;
      float fxMax = w.forwardFriction_.evaluate(slipIn) * grip * w.forwardFriction_.stiffness;
      // Speed the tread gains per unit of impulse at the contact, the wheel's counterpart of 1 /
      // share.
      float wheelTerm = r * r / inertia;
      if (locked) {
        fx = clampMagnitude(-vLong * share / dt, fxMax);
        // The ground's torque on the wheel fits in what the brake has left, so the wheel stays
        // still.
        if (std::fabs(fx) * r * dt <= brakeLeft) {
          spin = 0;  // the brake holds
        } else {
          // The brake gives way: the ground turns the wheel while slowing the body, then the
          // remaining brake impulse takes spin off, down to zero at most.
          fx = clampMagnitude(-vLong / (dt * (1.0f / share + wheelTerm)), fxMax);
          spin = -fx * r * dt / inertia;
          float give = brakeLeft / inertia;
          spin = std::fabs(spin) <= give ? 0.0f : spin - (spin > 0 ? give : -give);
        }
      } else {
        // The force that makes tread and ground speed equal after the step, body and wheel both
        // yielding. A gap of 1 m/s, share 300 kg and wheel term 0.1 need about 484 N at 0.02 s.
        fx = clampMagnitude((spin * r - vLong) / (dt * (1.0f / share + wheelTerm)), fxMax);
        spin -= fx * r * dt / inertia;
      }
      float slipSideIn = std::atan(vSide / ref);
      float fyMax = w.sidewaysFriction_.evaluate(slipSideIn) * grip * w.sidewaysFriction_.stiffness;
      fy = clampMagnitude(-vSide * share / dt, fyMax);

      // Both directions share one patch of grip: keep the pair inside the friction ellipse.
      float peakX = std::max(w.forwardFriction_.extremumValue, w.forwardFriction_.asymptoteValue) * grip *
                    w.forwardFriction_.stiffness;
      float peakY = std::max(w.sidewaysFriction_.extremumValue, w.sidewaysFriction_.asymptoteValue) * grip *
                    w.sidewaysFriction_.stiffness;
      if (peakX > 0 && peakY > 0) {
        // Both forces at their peaks give e = 2, so each is scaled by about 0.71.
        float e = (fx / peakX) * (fx / peakX) + (fy / peakY) * (fy / peakY);
        if (e > 1.0f) {
          float k = 1.0f / std::sqrt(e);
          if (!locked) spin += fx * (1.0f - k) * r * dt / inertia;  // less grip, less reaction on the wheel
          fx *= k;
          fy *= k;
        }
      }
    }

    Vec3 force = s.normal * s.load + s.forward * fx + s.side * fy;
    Vec3 at = s.point + s.up * w.forceAppPointDistance_;
    body.addForceAtPosition(force, at, ForceMode::Force);
    // The ground body takes the opposite force at the contact point itself, without the raised
    // application point.
    if (s.groundBody && !s.groundBody->isKinematic())
      s.groundBody->addForceAtPosition(-force, s.point, ForceMode::Force);

    // Slip as it stands after this step's forces: 0 while the tyre grips.
    float vLongAfter = share > 0 ? vLong + fx * dt / share : vLong;
    float vSideAfter = share > 0 ? vSide + fy * dt / share : vSide;
    float refAfter = std::max(std::fabs(vLongAfter), kMinSlipSpeed);
    w.hit_.point = s.point;
    w.hit_.normal = s.normal;
    w.hit_.forwardDir = s.forward;
    w.hit_.sidewaysDir = s.side;
    w.hit_.forwardSlip = (spin * r - vLongAfter) / refAfter;
    w.hit_.sidewaysSlip = std::atan(vSideAfter / refAfter);
    // Reports the force along the suspension travel, not the load along the ground normal.
    w.hit_.force = s.suspension;
    w.hit_.collider = s.collider;
    w.grounded_ = true;
    w.extension_ = s.extension;
    w.spin_ = spin;
    w.spinAngle_ = std::fmod(w.spinAngle_ + spin * dt * kRad2Deg, 360.0f);
  }
}

}  // namespace tx
