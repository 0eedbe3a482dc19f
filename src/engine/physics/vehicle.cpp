#include "engine/physics/vehicle.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/physics/physics_bullet.h"

namespace curbside {

namespace {

constexpr float kKmh = 3.6f;
// Below this speed (m/s) the car counts as stopped: the gear may change, the brake holds.
constexpr float kStopped = 0.3f;
// The upper ends of the forward gears, km/h, for the engine's sound.
constexpr float kGearTops[] = {22, 45, 75, 110, 1e9f};

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// A wheel of the vehicle, read in place: Bullet's own getter is not inlined, and the wheels are
// read a dozen times a frame.
const btWheelInfo& wheel_of(const btRaycastVehicle& v, int index) {
    return v.m_wheelInfo[index];
}
// And set in place, as Bullet's out-of-line setters would (the car sets ten figures a step).
btWheelInfo& wheel_to_set(btRaycastVehicle& v, int index) {
    return v.m_wheelInfo[index];
}

// Quat::from_axis_angle about +Y (a wheel's steering) and +X (its roll), worked out in place:
// with an axis of unit length the same products, bit for bit, without the call and the check
// of the axis' length (four wheels, every frame).
Quat turn_about_up(float radians) {
    float s = std::sin(radians * 0.5f);
    return {0.0f * s, s, 0.0f * s, std::cos(radians * 0.5f)};
}
Quat turn_about_right(float radians) {
    float s = std::sin(radians * 0.5f);
    return {s, 0.0f * s, 0.0f * s, std::cos(radians * 0.5f)};
}

// The wheel rays see solid colliders only: never a trigger and never the car itself. The
// four rays of a step share one broadphase query: the first ray of the step gathers what lies
// around all four wheels' rays, and a ray that reaches outside that box asks the broadphase.
class CarRaycaster final : public btVehicleRaycaster {
  public:
    explicit CarRaycaster(ActionBody& car) : car_(&car) {}

    // The car's side of the world, asked afresh every step.
    void set_car(ActionBody& car) { car_ = &car; }
    void set_vehicle(const btRaycastVehicle* vehicle) { vehicle_ = vehicle; }

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        btVector3 low = from, high = from;
        low.setMin(to);
        high.setMax(to);
        if (gathered_step_ != car_->step_count() || !inside(low, high)) {
            gather(low, high);
        }
        RayHit hit;
        if (inside(low, high)) {
            hit = cast_ray_among(candidates_, from, to);
        } else {
            hit = car_->cast_ray(from, to);
        }
        if (!hit.object) {
            return nullptr;
        }
        result.m_hitPointInWorld = from.lerp(to, hit.fraction);
        result.m_hitNormalInWorld = hit.normal;
        result.m_distFraction = hit.fraction;
        return const_cast<btCollisionObject*>(hit.object);
    }

  private:
    bool inside(const btVector3& low, const btVector3& high) const {
        return gathered_step_ == car_->step_count() && box_low_.x() <= low.x() &&
               box_low_.y() <= low.y() && box_low_.z() <= low.z() && high.x() <= box_high_.x() &&
               high.y() <= box_high_.y() && high.z() <= box_high_.z();
    }

    // The box around this ray and every wheel's ray as the vehicle has placed them this step.
    void gather(const btVector3& low, const btVector3& high) {
        box_low_ = low;
        box_high_ = high;
        if (vehicle_) {
            for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
                const btWheelInfo& w = vehicle_->getWheelInfo(i);
                btVector3 source = w.m_raycastInfo.m_hardPointWS;
                btVector3 target = source + w.m_raycastInfo.m_wheelDirectionWS *
                                                (w.getSuspensionRestLength() + w.m_wheelsRadius);
                box_low_.setMin(source);
                box_low_.setMin(target);
                box_high_.setMax(source);
                box_high_.setMax(target);
            }
        }
        car_->solids_in_box(box_low_, box_high_, candidates_);
        gathered_step_ = car_->step_count();
    }

    ActionBody* car_;
    const btRaycastVehicle* vehicle_ = nullptr;
    std::vector<const btCollisionObject*> candidates_;  // kept to spare an allocation a step
    btVector3 box_low_{0, 0, 0}, box_high_{0, 0, 0};
    uint64_t gathered_step_ = ~uint64_t(0);
};

}  // namespace

struct CarController::Bullet {
    PhysicsWorld* world = nullptr;
    ActionBody* side = nullptr;  // the car's body as the world hands it over, this step
    btRigidBody* chassis = nullptr;
    btVector3 com_offset{0, 0, 0};
    std::unique_ptr<CarRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<const btCollisionObject*> candidates;  // kept to spare an allocation a step
    // The chassis shape's box in its own axes, as getAabb gives it, and the shape build it
    // was taken from.
    btVector3 shape_low{0, 0, 0}, shape_high{0, 0, 0};
    uint64_t shape_build = ~uint64_t(0);
};

CarController::CarController() : bullet_(std::make_unique<Bullet>()) {}

CarController::~CarController() = default;

void CarController::on_enable() {
    PhysicsWorld& world = engine().subsystem<PhysicsWorld>();
    bullet_->world = &world;
    world.add_step_listener(this);
    if (Rigidbody* rb = body()) {
        rb->set_never_sleep(true);  // the controller pushes it every step
    }
}

void CarController::on_disable() {
    if (auto* world = engine().find_subsystem<PhysicsWorld>()) {
        world->remove_step_listener(this);
        if (Rigidbody* rb = body()) {
            world->set_body_action(*rb, nullptr);
        }
    }
    bullet_->vehicle.reset();
    bullet_->raycaster.reset();
    bullet_->chassis = nullptr;
    bullet_->side = nullptr;
}

Rigidbody* CarController::body() const {
    return object().get<Rigidbody>();
}

bool CarController::frozen() const {
    Rigidbody* rb = body();
    return !rb || rb->is_kinematic();
}

void CarController::set_input(const DrivingInput& input) {
    input_.throttle = std::clamp(input.throttle, -1.0f, 1.0f);
    input_.brake = clamp01(input.brake);
    input_.steer = std::clamp(input.steer, -1.0f, 1.0f);
    input_.handbrake = input.handbrake;
}

float CarController::speed_kmh() const {
    Rigidbody* rb = body();
    if (!rb || rb->is_kinematic()) {
        return 0;  // frozen
    }
    uint64_t revision = object().transform_revision();
    if (!forward_known_ || revision != forward_revision_) {
        forward_ = object().forward();
        forward_revision_ = revision;
        forward_known_ = true;
    }
    return rb->velocity().dot(forward_) * kKmh;
}

void CarController::set_steering_switches(bool tilt, bool wheel) {
    tiltSteering = tilt;
    steeringWheel = wheel;
}

SteeringMode CarController::steering_mode() const {
    if (tiltSteering) {
        return SteeringMode::Tilt;
    }
    return steeringWheel ? SteeringMode::SteeringWheel : SteeringMode::Buttons;
}

CarSoundLimits CarController::sound_limits() const {
    return {engineSoundPitchMin,  engineSoundPitchMax, engineSoundVolumeMin,
            engineSoundVolumeMax, gearShiftVolumeMax,  skidVolumeMax,
            crashVolumeMax,       windVolumeMax,       brakeVolumeMax};
}

void CarController::set_sound_limits(const CarSoundLimits& l) {
    engineSoundPitchMin = l.engine_pitch_min;
    engineSoundPitchMax = l.engine_pitch_max;
    engineSoundVolumeMin = l.engine_volume_min;
    engineSoundVolumeMax = l.engine_volume_max;
    gearShiftVolumeMax = l.gear_shift_volume_max;
    skidVolumeMax = l.skid_volume_max;
    crashVolumeMax = l.crash_volume_max;
    windVolumeMax = l.wind_volume_max;
    brakeVolumeMax = l.brake_volume_max;
}

CarSoundState CarController::sound_state() const {
    CarSoundState s;
    float signed_kmh = speed_kmh();
    float kmh = std::fabs(signed_kmh);
    bool running = !frozen();
    float load = running ? std::fabs(input_.throttle) : 0;
    float rev = running ? rpm_share_ : 0;
    s.engine_pitch = engineSoundPitchMin + (engineSoundPitchMax - engineSoundPitchMin) * rev;
    s.engine_volume = engineSoundVolumeMin + (engineSoundVolumeMax - engineSoundVolumeMin) * load;
    s.skid_volume = skidVolumeMax * (running ? skid_ : 0);
    s.wind_volume = windVolumeMax * clamp01(kmh / std::max(topSpeedKmh, 1.0f));
    s.brake_volume = brakeVolumeMax * (running && kmh > 3 ? braking_ : 0);
    // The beep follows the engine's loudest, so a car switched silent stays silent.
    bool reversing = running && gear_ < 0 && signed_kmh < -0.5f;
    s.reverse_volume = reversing ? engineSoundVolumeMax * 0.6f : 0;
    unsigned long long frame = engine().clock().frame_count();
    s.gear_shift_volume = gear_shift_frame_ == frame ? gearShiftVolumeMax : 0;
    s.crash_volume = crash_frame_ == frame ? crashVolumeMax * crash_share_ : 0;
    return s;
}

int CarController::wheels_on_ground() const {
    if (!bullet_->vehicle) {
        return 0;
    }
    int n = 0;
    for (int i = 0; i < bullet_->vehicle->getNumWheels(); ++i) {
        n += wheel_of(*bullet_->vehicle, i).m_raycastInfo.m_isInContact ? 1 : 0;
    }
    return n;
}

btRaycastVehicle* CarController::bullet_vehicle() const {
    return bullet_->vehicle.get();
}

void CarController::on_collision_enter(const Contact& contact) {
    crash_frame_ = engine().clock().frame_count();
    crash_share_ = clamp01(contact.relative_speed / 10.0f);
}

void CarController::before_physics_step(float dt) {
    Rigidbody* rb = body();
    Bullet& b = *bullet_;
    PhysicsWorld& world = *b.world;
    ActionBody* side = rb ? world.action_body(*rb) : nullptr;
    b.side = side;
    if (!side) {
        b.vehicle.reset();
        b.chassis = nullptr;
        return;
    }
    btRigidBody* chassis = &side->body();
    if (b.raycaster) {
        b.raycaster->set_car(*side);
    }
    if (!b.vehicle || b.chassis != chassis || !(b.com_offset == side->com_offset())) {
        b.chassis = chassis;
        b.com_offset = side->com_offset();
        b.shape_build = ~uint64_t(0);
        b.tuning.m_suspensionStiffness = suspensionStiffness;
        b.tuning.m_suspensionCompression = suspensionCompression;
        b.tuning.m_suspensionDamping = suspensionDamping;
        b.tuning.m_maxSuspensionTravelCm = suspensionTravel * 100;
        b.tuning.m_frictionSlip = tyreGrip;
        b.tuning.m_maxSuspensionForce = std::max(rb->mass, 1.0f) * 9.81f * 3;
        world.set_body_action(*rb, nullptr);
        b.raycaster = std::make_unique<CarRaycaster>(*side);
        b.vehicle = std::make_unique<btRaycastVehicle>(b.tuning, chassis, b.raycaster.get());
        b.raycaster->set_vehicle(b.vehicle.get());
        b.vehicle->setCoordinateSystem(0, 1, 2);
        const float half = trackWidth * 0.5f;
        const float xs[4] = {-half, half, -half, half};
        const float zs[4] = {frontAxle, frontAxle, rearAxle, rearAxle};
        for (int i = 0; i < 4; ++i) {
            // Bullet's wheel hangs below its connection point, in the body's own frame.
            btVector3 connection =
                btVector3(xs[i], wheelHeight + suspensionRestLength, zs[i]) - b.com_offset;
            btWheelInfo& w =
                b.vehicle->addWheel(connection, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                    suspensionRestLength, wheelRadius, b.tuning, i < 2);
            w.m_rollInfluence = rollInfluence;
        }
    }
    world.set_body_action(*rb, this);
    if (rb->is_kinematic()) {
        speed_ = 0;
        braking_ = 0;
        skid_ = 0;
        return;  // frozen: nothing pushes it
    }
    drive(dt);
    guard_against_tunnelling(dt);
}

void CarController::act(ActionBody& /*body*/, float step_seconds) {
    // Bullet's raycast vehicle: the suspension rays, the springs and the tyres' forces.
    bullet_->vehicle->updateVehicle(step_seconds);
}

void CarController::drive(float dt) {
    btRaycastVehicle& v = *bullet_->vehicle;
    btRigidBody& chassis = *bullet_->chassis;
    btVector3 forward = chassis.getWorldTransform().getBasis().getColumn(2);
    float speed = static_cast<float>(chassis.getLinearVelocity().dot(forward));
    speed_ = speed;
    float kmh = std::fabs(speed) * kKmh;

    // Throttle against the rolling direction brakes; at a stop it picks the gear.
    float throttle = input_.throttle;
    float braking = input_.brake;
    float drive_force = 0;
    int gear = gear_;
    if (throttle > 0) {
        if (speed < -kStopped) {
            braking = std::max(braking, throttle);
        } else {
            gear = std::max(gear_, 1);
            float launch = launchForceShare + (1 - launchForceShare) * clamp01(kmh / 25);
            float fade = clamp01((topSpeedKmh - speed * kKmh) / (0.15f * topSpeedKmh));
            drive_force = engineForce * throttle * launch * fade;
        }
    } else if (throttle < 0) {
        if (speed > kStopped) {
            braking = std::max(braking, -throttle);
        } else {
            gear = -1;
            float fade = clamp01((reverseSpeedKmh + speed * kKmh) / (0.25f * reverseSpeedKmh));
            drive_force = -reverseForce * -throttle * fade;
            // Downhill the slope would carry a reversing car past its reverse speed.
            float over = -speed * kKmh - reverseSpeedKmh;
            if (over > 0) {
                braking = std::max(braking, clamp01(over / 4));
            }
        }
    }
    if (braking > 0) {
        drive_force = 0;
    }
    if (gear > 0) {
        int band = 0;
        while (kmh > kGearTops[band] && band < 4) {
            ++band;
        }
        float low = band == 0 ? 0 : kGearTops[band - 1];
        float high = band == 4 ? topSpeedKmh : kGearTops[band];
        rpm_share_ = clamp01((kmh - low) / std::max(high - low, 1.0f));
        gear = band + 1;
    } else {
        rpm_share_ = clamp01(kmh / std::max(reverseSpeedKmh, 1.0f));
    }
    if (gear != gear_) {
        gear_shift_frame_ = engine().clock().frame_count();
        gear_ = gear;
    }

    // Bullet takes brakes as the most impulse a wheel may spend stopping its roll in a step,
    // and ignores a wheel's brake while its engine force is not 0.
    float wheel_brake = braking > 0 ? brakeForce * 0.25f * braking : rollingResistance * 0.25f;
    int first_driven = frontWheelDrive ? 0 : 2;
    for (int i = 0; i < 4; ++i) {
        bool driven = i >= first_driven && i < first_driven + 2;
        bool rear = i >= 2;
        float engine = driven && !(rear && input_.handbrake) ? drive_force * 0.5f : 0;
        float brake = wheel_brake + (rear && input_.handbrake ? handbrakeForce * 0.5f : 0);
        btWheelInfo& w = wheel_to_set(v, i);
        w.m_engineForce = engine;
        w.m_brake = engine != 0 ? 0 : brake * dt;
    }

    // Hill hold: a stopped car that is braked, or that no pedal moves, keeps standing; the
    // tyres' grip takes the slope's pull, which Bullet's rolling brake would only cancel a
    // step late. The brake pedal reverses from a standstill, so letting go must hold too.
    bool idle = input_.throttle == 0 && input_.brake == 0;
    bool holding = (braking > 0 || input_.handbrake || idle) && std::fabs(speed) < kStopped;
    if (holding && wheels_on_ground() >= 2) {
        btVector3 g = chassis.getGravity();
        btScalar mass = 1 / chassis.getInvMass();
        btVector3 along = forward * g.dot(forward);
        chassis.applyCentralForce(-along * mass);
        btVector3 vel = chassis.getLinearVelocity();
        chassis.setLinearVelocity(vel - forward * vel.dot(forward));
    }

    // Steering: narrower at speed, and never faster than the steering rate.
    float limit = maxSteerAngle + (highSpeedSteerAngle - maxSteerAngle) *
                                      clamp01(kmh / std::max(steerFadeSpeedKmh, 1.0f));
    float target = input_.steer * limit;
    float step = steerRate * dt;
    steer_degrees_ += std::clamp(target - steer_degrees_, -step, step);
    wheel_to_set(v, 0).m_steering = deg_to_rad(steer_degrees_);
    wheel_to_set(v, 1).m_steering = deg_to_rad(steer_degrees_);

    update_sound_figures(dt, braking);
}

void CarController::update_sound_figures(float /*dt*/, float braking) {
    braking_ = braking;
    float grip = 1;
    btRaycastVehicle& v = *bullet_->vehicle;
    for (int i = 0; i < v.getNumWheels(); ++i) {
        const btWheelInfo& w = wheel_to_set(v, i);
        if (w.m_raycastInfo.m_isInContact) {
            grip = std::min(grip, static_cast<float>(w.m_skidInfo));
        }
    }
    skid_ = std::fabs(speed_) * kKmh > 5 ? clamp01((1 - grip) * 2) : 0;
}

// At road speed a step can carry the car further than a thin wall is deep. Rays from the
// leading face of the car's box look one step ahead; the part of the speed that would go
// into anything solid is taken away, and the contact then stops the car at the wall.
void CarController::guard_against_tunnelling(float dt) {
    btRigidBody& chassis = *bullet_->chassis;
    btVector3 velocity = chassis.getLinearVelocity();
    btVector3 motion = velocity * dt;
    btScalar reach = motion.length();
    if (reach < 0.1f) {
        return;  // slow enough for contacts alone
    }
    Bullet& car = *bullet_;
    if (car.shape_build != car.side->shape_build()) {
        chassis.getCollisionShape()->getAabb(btTransform::getIdentity(), car.shape_low,
                                             car.shape_high);
        car.shape_build = car.side->shape_build();
    }
    const btVector3& low = car.shape_low;
    const btVector3& high = car.shape_high;
    btVector3 centre = (high + low) * 0.5f;
    btVector3 half = (high - low) * 0.5f;
    const btTransform& pose = chassis.getWorldTransform();
    btVector3 local_motion = pose.getBasis().transpose() * motion;
    int lead = local_motion.closestAxis();
    btScalar sign = local_motion[lead] > 0 ? 1 : -1;
    int u = (lead + 1) % 3, w = (lead + 2) % 3;
    btVector3 direction = motion / reach;
    btScalar ahead = half[lead] * 0.05f + 0.05f;  // the rays start just inside the car's box

    // One broadphase query for the swept box, then the rays among what it found.
    btVector3 box_low, box_high;
    chassis.getCollisionShape()->getAabb(pose, box_low, box_high);
    btVector3 sweep_low = box_low, sweep_high = box_high;
    sweep_low.setMin(box_low + motion * (1 + ahead / reach));
    sweep_high.setMax(box_high + motion * (1 + ahead / reach));
    std::vector<const btCollisionObject*>& candidates = bullet_->candidates;
    bullet_->side->fixed_solids_in_box(sweep_low, sweep_high, candidates);
    if (candidates.empty()) {
        return;
    }
    btScalar nearest = reach + 1;
    btVector3 normal(0, 0, 0);
    for (int a = -1; a <= 1; ++a) {
        for (int b = -1; b <= 1; ++b) {
            btVector3 point = centre;
            point[lead] += sign * half[lead] * 0.95f;  // just inside, so a touching wall counts
            point[u] += a * half[u] * 0.9f;
            point[w] += b * half[w] * 0.9f;
            btVector3 from = pose * point;
            btScalar length = reach + ahead;
            RayHit hit = cast_ray_among(candidates, from, from + direction * length);
            btScalar at = hit.fraction * length - (ahead - 0.05f);
            if (hit.object && at < nearest) {
                nearest = at;
                normal = hit.normal;
            }
        }
    }
    if (nearest > reach) {
        return;
    }
    btScalar into = velocity.dot(normal);
    if (into < 0) {
        btScalar allowed = std::max(nearest - 0.01f, btScalar(0)) / reach;
        chassis.setLinearVelocity(velocity - normal * into * (1 - allowed));
    }
}

void CarController::on_update() {
    place_wheel_visuals();
}

void CarController::place_wheel_visuals() {
    btRaycastVehicle* v = bullet_->vehicle.get();
    if (!v) {
        return;
    }
    const float half = trackWidth * 0.5f;
    for (size_t i = 0; i < wheelVisuals.size() && i < 4; ++i) {
        Object* wheel = wheelVisuals[i].get();
        if (!wheel) {
            continue;
        }
        const btWheelInfo& w = wheel_of(*v, static_cast<int>(i));
        float x = (i % 2 == 0) ? -half : half;
        float z = i < 2 ? frontAxle : rearAxle;
        float drop = static_cast<float>(w.m_raycastInfo.m_suspensionLength) - suspensionRestLength;
        Vec3 local{x, wheelHeight - drop, z};
        // The turns are worked out again only when the wheel has steered or rolled (a rear
        // wheel never steers, a standing car's wheels never roll).
        WheelPose& last = wheel_poses_[i];
        auto steering = static_cast<float>(w.m_steering);
        auto rolled = static_cast<float>(w.m_rotation);
        bool same_turn = last.known && last.steering == steering && last.rolled == rolled;
        if (!last.known || last.steering != steering) {
            last.steer = turn_about_up(steering);
        }
        if (!last.known || last.rolled != rolled) {
            last.roll = turn_about_right(rolled);
        }
        if (!same_turn) {
            last.turn = last.steer * last.roll;
        }
        last.known = true;
        last.steering = steering;
        last.rolled = rolled;
        if (wheel->parent() == &object()) {
            // A wheel already where it would be put stays unmoved.
            if (same_turn && last.placed && wheel->local_position() == local &&
                wheel->local_rotation() == last.placed_rotation) {
                continue;
            }
            wheel->set_local_pose(local, last.turn);
            last.placed = true;
            last.placed_rotation = wheel->local_rotation();
        } else {
            last.placed = false;
            wheel->set_position(object().transform_point(local));
            wheel->set_rotation(object().rotation() * last.turn);
        }
    }
}

// --- Registration ----------------------------------------------------------------------------

void register_vehicle_components(ComponentRegistry& registry) {
    registry.add<CarController>("CarController")
        .field("frontAxle", &CarController::frontAxle)
        .field("rearAxle", &CarController::rearAxle)
        .field("trackWidth", &CarController::trackWidth)
        .field("wheelHeight", &CarController::wheelHeight)
        .field("wheelRadius", &CarController::wheelRadius)
        .field("suspensionRestLength", &CarController::suspensionRestLength)
        .field("suspensionTravel", &CarController::suspensionTravel)
        .field("suspensionStiffness", &CarController::suspensionStiffness)
        .field("suspensionCompression", &CarController::suspensionCompression)
        .field("suspensionDamping", &CarController::suspensionDamping)
        .field("tyreGrip", &CarController::tyreGrip)
        .field("rollInfluence", &CarController::rollInfluence)
        .field("engineForce", &CarController::engineForce)
        .field("launchForceShare", &CarController::launchForceShare)
        .field("reverseForce", &CarController::reverseForce)
        .field("topSpeedKmh", &CarController::topSpeedKmh)
        .field("reverseSpeedKmh", &CarController::reverseSpeedKmh)
        .field("frontWheelDrive", &CarController::frontWheelDrive)
        .field("brakeForce", &CarController::brakeForce)
        .field("handbrakeForce", &CarController::handbrakeForce)
        .field("rollingResistance", &CarController::rollingResistance)
        .field("maxSteerAngle", &CarController::maxSteerAngle)
        .field("highSpeedSteerAngle", &CarController::highSpeedSteerAngle)
        .field("steerFadeSpeedKmh", &CarController::steerFadeSpeedKmh)
        .field("steerRate", &CarController::steerRate)
        .field("tiltSteering", &CarController::tiltSteering)
        .field("steeringWheel", &CarController::steeringWheel)
        .field("engineSoundPitchMin", &CarController::engineSoundPitchMin)
        .field("engineSoundPitchMax", &CarController::engineSoundPitchMax)
        .field("engineSoundVolumeMin", &CarController::engineSoundVolumeMin)
        .field("engineSoundVolumeMax", &CarController::engineSoundVolumeMax)
        .field("gearShiftVolumeMax", &CarController::gearShiftVolumeMax)
        .field("skidVolumeMax", &CarController::skidVolumeMax)
        .field("crashVolumeMax", &CarController::crashVolumeMax)
        .field("windVolumeMax", &CarController::windVolumeMax)
        .field("brakeVolumeMax", &CarController::brakeVolumeMax)
        .field("wheelVisuals", &CarController::wheelVisuals);
}

}  // namespace curbside
