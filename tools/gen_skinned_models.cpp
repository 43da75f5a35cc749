// Makes the animated characters of Assets/Models as text .x files: the
// player figure "tolvemar2.x" (26 bones under a root frame, its skin texture "tolvemar.png")
// and the boss "colossus.x" (a root frame and 40 bones, more than one bone
// palette holds).
// Each is boxes around its bones in the bind pose (every bone at rest has
// no rotation), weighted to their bones and, where a limb meets its parent,
// blended with the parent. The animation sets are keys sampled from
// formulas. Every number is written rounded to six decimals, so the output
// is the same on every run.
//
//   gen_skinned_models [asset folder]      default: Assets

#include "platform/math/Matrix.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Types.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::math::Mat4;
using platform::math::Quat;
using platform::math::Vec3;

// Describes each character as a Figure and prints it as one text file. Tolvemar and Colossus fill
// in the bones, boxes, materials and pose functions; XFile then writes the frame tree, the skinned
// mesh and the sampled animation sets. Positions in Figure::bones tie it together: boxes, vertices
// and poses refer to bones by that index, while the written skin weights and animations refer to
// frames by name. Bones must therefore be complete before boxes are added. Bind positions are
// plain sums of translations, which holds because no bone is rotated at rest.
constexpr double kPi = 3.14159265358979323846;
// Key times are whole ticks. 4800 / 32 is 150, so a period given in tenths of a second splits into
// key steps of whole ticks: 1.3 seconds are 6240 ticks, 195 per step.
constexpr int kTicksPerSecond = 4800;
constexpr int kKeySegments = 32;  // keys per period: kKeySegments + 1, the last at the period

// ---- the figures

struct Bone {
  std::string name;
  int parent;        // -1: the root
  Vec3 translation;  // from the parent, in the bind pose
};

// Which side of a box lies at its bone's joint: those corners follow the
// parent bone by a third.
enum class Joint { None, Top, Bottom, Front, Back };

struct Box {
  int bone;
  // Not relative to the bone: moving a bone in the table leaves its box where it is, so the two
  // have to be changed together.
  Vec3 min, max;  // model space, bind pose
  int material;
  Joint joint;
};

struct Material {
  const char* name;
  float r, g, b;
  float emissive;  // the part of the colour the unlit side keeps
  const char* texture;  // null: none
};

// A pose: each bone's rotation and translation from its parent.
struct Pose {
  // Both lists run parallel to Figure::bones. The translations start as the bind ones, so a pose
  // function names just the bones it moves.
  std::vector<Quat> rotation;
  std::vector<Vec3> translation;
};

// Sets bone rotations and moves bones of a pose by name.
struct Poser {
  const std::vector<Bone>& bones;
  Pose& pose;
  // Replaces the rotation, so a second Set on the same bone discards the first; turns are combined
  // with Then. Move, in contrast, adds to what is there.
  void Set(const std::string& name, const Quat& q);
  // Left and right are passed separately because mirroring depends on the axis: a turn about z
  // needs the opposite sign on the other side, a turn about x the same sign.
  void Both(const std::string& name, const Quat& left, const Quat& right) {
    Set("L_" + name, left);
    Set("R_" + name, right);
  }
  void Move(const std::string& name, Vec3 by);
};

struct AnimationSet {
  const char* name;
  double seconds;  // the period
  std::function<void(double t, Poser& p)> pose;  // t in 0..1 over the period
};

struct Figure {
  // Bone 0 must be the root, since XFile starts the frame tree there.
  std::vector<Bone> bones;
  std::vector<Box> boxes;
  std::vector<Material> materials;
  std::vector<AnimationSet> sets;
};

// An unknown name is reported on stderr and answered with 0, the root. The run goes on, so a
// misspelt name shows up as that message and as a root bone that gets the box or the turn.
int Find(const std::vector<Bone>& bones, const std::string& name) {
  for (size_t i = 0; i < bones.size(); ++i) {
    if (name == bones[i].name) return static_cast<int>(i);
  }
  std::fprintf(stderr, "no bone %s\n", name.c_str());
  return 0;
}

Vec3 BindPosition(const std::vector<Bone>& bones, int bone) {
  Vec3 p(0.0f);
  for (int b = bone; b >= 0; b = bones[b].parent) p += bones[b].translation;
  return p;
}

// Rotations about the axes, by radians, as the maths turns them.
Quat RX(double a) { return platform::math::QuaternionRotationAxis({1, 0, 0}, float(a)); }
Quat RY(double a) { return platform::math::QuaternionRotationAxis({0, 1, 0}, float(a)); }
Quat RZ(double a) { return platform::math::QuaternionRotationAxis({0, 0, 1}, float(a)); }
// a, then b.
Quat Then(const Quat& a, const Quat& b) { return platform::math::QuaternionMultiply(a, b); }

// One full swing as t goes from 0 to 1, with the phase in radians. A whole number of swings gives
// the first and last key the same value, so a repeated set does not jump.
double Wave(double t, double phase = 0.0) { return std::sin(2.0 * kPi * t + phase); }
// An eased ramp from 0 at edge0 to 1 at edge1, flat at both ends and held outside them. The edges
// must differ, as their distance is the divisor.
double SmoothStep(double edge0, double edge1, double x) {
  double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

struct SideBone {
  std::string name;
  std::string parent;  // "*Name": the bone of that name on the same side
  Vec3 translation;    // for the left side; the right one is mirrored in x
};

// A figure's bones on both sides: "L_" bones at +x, then "R_" ones mirrored.
void AddMirrored(std::vector<Bone>& bones, const std::vector<SideBone>& side) {
  for (std::string prefix : {"L_", "R_"}) {
    // The list must name a parent before its children: Find searches the bones pushed so far, and
    // "*Forearm" works for "Hand" because the forearm has just been added.
    for (const SideBone& b : side) {
      Vec3 offset = b.translation;
      if (prefix == "R_") offset.x = -offset.x;
      // A star is replaced by the current prefix, so "*Shoulder" becomes "L_Shoulder" on the first
      // pass. A name without one, such as "Chest", is shared by both sides.
      std::string parent = b.parent[0] == '*' ? prefix + b.parent.substr(1) : b.parent;
      bones.push_back({prefix + b.name, Find(bones, parent), offset});
    }
  }
}

void AddBoxPair(Figure& f, const std::string& bone, Vec3 min, Vec3 max, int material, Joint joint) {
  f.boxes.push_back({Find(f.bones, "L_" + bone), min, max, material, joint});
  // Mirroring negates x and swaps its bounds, so min stays below max: 0.25 to 0.6 becomes -0.6 to
  // -0.25. The joint side needs no change, as a joint never lies at a side in x.
  f.boxes.push_back({Find(f.bones, "R_" + bone), {-max.x, min.y, min.z}, {-min.x, max.y, max.z}, material, joint});
}

void Poser::Set(const std::string& name, const Quat& q) { pose.rotation[Find(bones, name)] = q; }
void Poser::Move(const std::string& name, Vec3 by) { pose.translation[Find(bones, name)] += by; }

// ---- tolvemar: the player, a root and 26 bones, facing -z

Figure Tolvemar() {
  Figure f;
  // The parent numbers are positions in this same list, so a bone inserted in the middle shifts
  // the numbers after it. These 11 entries and the 8 mirrored pairs make the 27 bones.
  f.bones = {{"Root", -1, {0, 0, 0}},        {"Hips", 0, {0, 2.0f, 0}},         {"Spine", 1, {0, 0.25f, 0}},
             {"Chest", 2, {0, 0.5f, 0}},      {"Neck", 3, {0, 0.55f, 0}},        {"Head", 4, {0, 0.2f, 0}},
             {"Jaw", 5, {0, 0.05f, -0.15f}},  {"Ponytail1", 5, {0, 0.4f, 0.3f}}, {"Ponytail2", 7, {0, -0.3f, 0.15f}},
             {"Ponytail3", 8, {0, -0.3f, 0.05f}}, {"Nose", 5, {0, 0.25f, -0.28f}}};
  AddMirrored(f.bones, {{"Shoulder", "Chest", {0.25f, 0.45f, 0}},
                       {"UpperArm", "*Shoulder", {0.3f, 0, 0}},
                       {"Forearm", "*UpperArm", {0, -0.7f, 0}},
                       {"Hand", "*Forearm", {0, -0.65f, 0}},
                       {"Thigh", "Hips", {0.25f, -0.05f, 0}},
                       {"Shin", "*Thigh", {0, -0.9f, 0}},
                       {"Foot", "*Shin", {0, -0.85f, 0}},
                       {"Toe", "*Foot", {0, -0.1f, -0.3f}}});
  // The boxes refer to these by position: 0 is skin, 1 is cloth. Skin is plain white because its
  // tone is in the picture from WriteSkinTexture.
  f.materials = {{"Skin", 1.0f, 1.0f, 1.0f, 0.15f, "tolvemar.png"}, {"Cloth", 0.22f, 0.35f, 0.85f, 0.15f, nullptr}};
  auto box = [&](const char* bone, Vec3 min, Vec3 max, int material, Joint joint) {
    f.boxes.push_back({Find(f.bones, bone), min, max, material, joint});
  };
  box("Hips", {-0.4f, 1.85f, -0.25f}, {0.4f, 2.3f, 0.25f}, 1, Joint::None);
  // The joint side is where the bone's own origin lies: the spine's is at y = 2.0 + 0.25 = 2.25,
  // the bottom of its box. Those corners are shared with the hips, so the waist bends instead of
  // tearing open.
  box("Spine", {-0.35f, 2.25f, -0.22f}, {0.35f, 2.8f, 0.22f}, 1, Joint::Bottom);
  box("Chest", {-0.45f, 2.75f, -0.28f}, {0.45f, 3.3f, 0.28f}, 1, Joint::Bottom);
  box("Neck", {-0.1f, 3.25f, -0.1f}, {0.1f, 3.5f, 0.1f}, 0, Joint::Bottom);
  box("Head", {-0.28f, 3.5f, -0.28f}, {0.28f, 4.05f, 0.28f}, 0, Joint::None);
  box("Nose", {-0.05f, 3.7f, -0.38f}, {0.05f, 3.8f, -0.28f}, 0, Joint::None);
  box("Jaw", {-0.22f, 3.42f, -0.3f}, {0.22f, 3.52f, 0.0f}, 0, Joint::None);
  // The ponytail hangs down, so its links meet their parents at the top.
  box("Ponytail1", {-0.08f, 3.6f, 0.25f}, {0.08f, 3.9f, 0.4f}, 1, Joint::Top);
  box("Ponytail2", {-0.07f, 3.3f, 0.35f}, {0.07f, 3.6f, 0.5f}, 1, Joint::Top);
  box("Ponytail3", {-0.06f, 3.0f, 0.4f}, {0.06f, 3.3f, 0.55f}, 1, Joint::Top);
  AddBoxPair(f, "Shoulder", {0.25f, 3.1f, -0.15f}, {0.6f, 3.3f, 0.15f}, 1, Joint::None);
  AddBoxPair(f, "UpperArm", {0.45f, 2.5f, -0.1f}, {0.65f, 3.15f, 0.1f}, 0, Joint::Top);
  AddBoxPair(f, "Forearm", {0.46f, 1.85f, -0.09f}, {0.64f, 2.5f, 0.09f}, 0, Joint::Top);
  AddBoxPair(f, "Hand", {0.45f, 1.6f, -0.12f}, {0.65f, 1.85f, 0.12f}, 0, Joint::Top);
  AddBoxPair(f, "Thigh", {0.1f, 1.05f, -0.15f}, {0.42f, 1.95f, 0.15f}, 1, Joint::Top);
  AddBoxPair(f, "Shin", {0.12f, 0.2f, -0.13f}, {0.4f, 1.05f, 0.13f}, 1, Joint::Top);
  AddBoxPair(f, "Foot", {0.1f, 0.0f, -0.3f}, {0.42f, 0.2f, 0.18f}, 0, Joint::Top);
  // The toe continues the foot forwards. It meets the foot at z = -0.3, its back end, and so is
  // the one box here joined at the back.
  AddBoxPair(f, "Toe", {0.1f, 0.0f, -0.5f}, {0.42f, 0.15f, -0.3f}, 0, Joint::Back);

  f.sets.push_back({"Idle", 1.6, [](double t, Poser& p) {
                      double s = Wave(t);
                      p.Move("Hips", {0, float(0.02 * s), 0});
                      p.Set("Chest", RX(-0.04 * s));
                      p.Set("Head", RX(0.06 * s));
                      p.Both("UpperArm", RZ(0.1 + 0.04 * s), RZ(-0.1 - 0.04 * s));
                      p.Both("Forearm", RX(0.15), RX(0.15));
                      p.Set("Ponytail1", RX(-0.1 * s));
                    }});
  f.sets.push_back({"Running", 1.3, [](double t, Poser& p) {
                      double s = Wave(t);
                      // The cosine runs through two periods, so the body rises twice per cycle,
                      // once for each step, between 0 and 0.08.
                      p.Move("Hips", {0, float(0.08 * (1 - std::cos(4 * kPi * t)) / 2), 0});
                      p.Set("Spine", RX(-0.2));
                      p.Set("Head", RX(0.12));
                      p.Both("Thigh", RX(0.75 * s), RX(-0.75 * s));
                      // A knee keeps a bend of 0.25 and adds up to 0.9 during its own half of the
                      // cycle. max cuts off the other half, which would bend the knee the wrong
                      // way, and the phase makes the bend lag behind the thigh.
                      p.Both("Shin", RX(-0.25 - 0.9 * std::max(0.0, -Wave(t, -0.5))),
                             RX(-0.25 - 0.9 * std::max(0.0, Wave(t, -0.5))));
                      // Each arm swings against the leg on its own side, so the signs are the
                      // reverse of the thighs'. The small turn about z comes first and holds the
                      // arms off the body.
                      p.Both("UpperArm", Then(RZ(0.1), RX(-0.65 * s)), Then(RZ(-0.1), RX(0.65 * s)));
                      p.Both("Forearm", RX(1.3), RX(1.3));
                      p.Set("Ponytail1", RX(-0.6 - 0.2 * s));
                      p.Set("Ponytail2", RX(-0.3 - 0.2 * Wave(t, -1.0)));
                    }});
  f.sets.push_back({"Hammer", 2.2, [](double t, Poser& p) {
                      // Arms swing up over the head, slam down in front, come back.
                      double raise = t < 0.5 ? 2.9 * SmoothStep(0.0, 0.5, t)
                                             : (t < 0.62 ? 2.9 - 2.0 * SmoothStep(0.5, 0.62, t)
                                                         : 0.9 * (1 - SmoothStep(0.62, 1.0, t)));
                      // 0 while the arms rise, 1 at t = 0.62 when they are down, and back to 0 at
                      // the end. It drives the bend of spine, legs and hips; `raise` uses the same
                      // break points, so the two stay in step.
                      double slam = t < 0.5 ? 0.0 : (t < 0.62 ? SmoothStep(0.5, 0.62, t) : 1 - SmoothStep(0.62, 1.0, t));
                      p.Both("UpperArm", Then(RZ(-0.25), RX(raise)), Then(RZ(0.25), RX(raise)));
                      p.Both("Forearm", RX(0.25), RX(0.25));
                      // A positive turn leans back and a negative one forward. The factor (1 -
                      // slam) fades out the lean back while the forward bend takes over, so the
                      // spine has no jump at t = 0.5.
                      p.Set("Spine", RX(0.15 * SmoothStep(0.0, 0.5, t) * (1 - slam) - 0.55 * slam));
                      p.Both("Thigh", RX(0.35 * slam), RX(0.35 * slam));
                      p.Both("Shin", RX(-0.6 * slam), RX(-0.6 * slam));
                      p.Move("Hips", {0, float(-0.18 * slam), 0});
                    }});
  f.sets.push_back({"BackStep", 1.6, [](double t, Poser& p) {
                      double s = Wave(t);
                      p.Set("Spine", RX(0.25));
                      p.Set("Head", RX(-0.1));
                      p.Both("Thigh", RX(0.4 * s), RX(-0.4 * s));
                      p.Both("Shin", RX(-0.2 - 0.5 * std::max(0.0, s)), RX(-0.2 - 0.5 * std::max(0.0, -s)));
                      p.Both("UpperArm", RX(0.6), RX(0.6));
                      p.Both("Forearm", RX(0.5), RX(0.5));
                      // The absolute value gives two small rises per cycle. The shift in z swings
                      // 0.12 either way and returns to 0, so the set itself does not carry the
                      // figure along.
                      p.Move("Hips", {0, float(0.04 * std::fabs(s)), float(0.12 * s)});
                    }});
  f.sets.push_back({"backflip", 3.2, [](double t, Poser& p) {
                      // Still before t = 0.1 and after 0.9 as far as the turn goes. All the
                      // tucking follows `air`, which is 0 at both ends of the flight and 1 in the
                      // middle.
                      double u = SmoothStep(0.1, 0.9, t);
                      double air = std::sin(kPi * u);
                      p.Set("Hips", RX(2 * kPi * u));
                      // The second term is a crouch: it lowers the hips before take-off and after
                      // landing, and vanishes at t = 0.5, where the jump reaches its full 2.5.
                      p.Move("Hips", {0, float(2.5 * air - 0.3 * (1 - air) * std::sin(kPi * t)), 0});
                      p.Both("Thigh", RX(1.6 * air), RX(1.6 * air));
                      p.Both("Shin", RX(-2.0 * air), RX(-2.0 * air));
                      p.Both("UpperArm", RX(2.6 * air), RX(2.6 * air));
                    }});
  f.sets.push_back({"backspin", 4.0, [](double t, Poser& p) {
                      // On the back, face up, spinning twice about the vertical.
                      p.Set("Hips", Then(RX(kPi / 2), RY(4 * kPi * t)));
                      // Brings the hips from y = 2.0 down to 0.3. Lying on its back, the figure
                      // has the chest's back face 0.28 below that, just above the ground.
                      p.Move("Hips", {0, -1.7f, 0});
                      p.Both("Thigh", Then(RZ(0.45), RX(1.2)), Then(RZ(-0.45), RX(1.2)));
                      p.Both("Shin", RX(-0.2), RX(-0.2));
                      p.Both("UpperArm", RZ(1.3), RZ(-1.3));
                      p.Set("Head", RX(-0.3));
                    }});
  f.sets.push_back({"worm", 4.0, [](double t, Poser& p) {
                      // Face down, a wave running from the head to the feet, twice.
                      double w = 2 * t;
                      p.Set("Hips", RX(-kPi / 2));
                      // The hips lie at 2.0 - 1.65 = 0.35 and are lifted by at most 0.3. w runs
                      // from 0 to 2, so the waves in this set finish two whole swings and end
                      // where they began.
                      p.Move("Hips", {0, float(-1.65 + 0.3 * std::max(0.0, Wave(w, 0.4))), 0});
                      p.Set("Spine", RX(0.45 * Wave(w)));
                      p.Set("Chest", RX(0.45 * Wave(w, -0.8)));
                      p.Set("Neck", RX(0.35 * Wave(w, -1.6)));
                      p.Both("Thigh", RX(0.45 * Wave(w, 0.8)), RX(0.45 * Wave(w, 0.8)));
                      p.Both("Shin", RX(-0.45 * std::max(0.0, Wave(w, 1.6))), RX(-0.45 * std::max(0.0, Wave(w, 1.6))));
                      p.Both("UpperArm", RX(2.9), RX(2.9));
                    }});
  f.sets.push_back({"pivots", 4.0, [](double t, Poser& p) {
                      // Four quarter turns on the left foot, arms out, right leg up.
                      double quarter = std::floor(t * 4), within = t * 4 - quarter;
                      // `quarter` counts the finished turns and the ramp adds the current one,
                      // with a rest before and after it. At t = 0.375 quarter is 1 and the ramp
                      // 0.5, which gives 135 degrees. At t = 1 quarter is 4, a full circle, the
                      // same heading as at the start.
                      p.Set("Root", RY(kPi / 2 * (quarter + SmoothStep(0.2, 0.8, within))));
                      p.Move("Hips", {0, float(0.1 * std::sin(kPi * within)), 0});
                      p.Both("UpperArm", RZ(1.4), RZ(-1.4));
                      p.Set("R_Thigh", RX(0.9 + 0.2 * std::sin(kPi * within)));
                      p.Set("R_Shin", RX(-1.4));
                      p.Set("Spine", RZ(-0.15));
                    }});
  return f;
}

// ---- colossus: the boss, a root and 40 bones, facing -z, with a tail behind it

Figure Colossus() {
  Figure f;
  f.bones = {{"Root", -1, {0, 0, 0}},       {"Pelvis", 0, {0, 3.5f, 0}},     {"Spine1", 1, {0, 0.6f, 0}},
             {"Spine2", 2, {0, 0.7f, 0}},   {"Chest", 3, {0, 0.8f, 0}},      {"Neck", 4, {0, 0.9f, -0.2f}},
             {"Head", 5, {0, 0.5f, -0.3f}}, {"Jaw", 6, {0, -0.1f, -0.4f}},   {"L_Horn", 6, {0.4f, 0.5f, 0}},
             {"R_Horn", 6, {-0.4f, 0.5f, 0}},  {"Tongue", 7, {0, 0.05f, -0.2f}}};
  AddMirrored(f.bones, {{"Clavicle", "Chest", {0.6f, 0.6f, 0}},
                       {"UpperArm", "*Clavicle", {0.8f, 0, 0}},
                       {"Forearm", "*UpperArm", {0, -1.4f, 0}},
                       {"Hand", "*Forearm", {0, -1.3f, 0}},
                       {"Claw1", "*Hand", {0.15f, -0.5f, -0.2f}},
                       {"Claw2", "*Hand", {-0.15f, -0.5f, -0.2f}},
                       {"ShoulderPad", "*Clavicle", {0.4f, 0.4f, 0}},
                       {"Thigh", "Pelvis", {0.6f, -0.1f, 0}},
                       {"Shin", "*Thigh", {0, -1.6f, 0}},
                       {"Foot", "*Shin", {0, -1.6f, 0}}});
  for (int i = 1; i <= 10; ++i) {
    // From the second link on, the parent is the bone pushed last, so the links have to be pushed
    // one directly after another. 11 bones, 10 mirrored pairs and these 10 give 41.
    f.bones.push_back({"Tail" + std::to_string(i), i == 1 ? Find(f.bones, "Pelvis") : int(f.bones.size()) - 1,
                       {0, i == 1 ? -0.2f : -0.08f, 0.6f}});
  }
  f.materials = {{"Hide", 0.55f, 0.12f, 0.1f, 0.15f, nullptr}, {"Bone", 0.9f, 0.85f, 0.7f, 0.15f, nullptr}};
  auto box = [&](const char* bone, Vec3 min, Vec3 max, int material, Joint joint) {
    f.boxes.push_back({Find(f.bones, bone), min, max, material, joint});
  };
  box("Pelvis", {-0.8f, 3.2f, -0.6f}, {0.8f, 4.1f, 0.6f}, 0, Joint::None);
  box("Spine1", {-0.85f, 4.05f, -0.65f}, {0.85f, 4.8f, 0.65f}, 0, Joint::Bottom);
  box("Spine2", {-0.95f, 4.75f, -0.7f}, {0.95f, 5.6f, 0.7f}, 0, Joint::Bottom);
  box("Chest", {-1.2f, 5.55f, -0.8f}, {1.2f, 6.5f, 0.8f}, 0, Joint::Bottom);
  box("Neck", {-0.35f, 6.4f, -0.55f}, {0.35f, 7.0f, 0.15f}, 0, Joint::Bottom);
  box("Head", {-0.5f, 6.8f, -1.1f}, {0.5f, 7.6f, -0.2f}, 0, Joint::None);
  box("Jaw", {-0.4f, 6.6f, -1.3f}, {0.4f, 6.85f, -0.5f}, 1, Joint::None);
  box("Tongue", {-0.2f, 6.85f, -1.25f}, {0.2f, 6.95f, -0.7f}, 1, Joint::None);
  box("L_Horn", {0.35f, 7.4f, -0.7f}, {0.55f, 8.2f, -0.5f}, 1, Joint::None);
  box("R_Horn", {-0.55f, 7.4f, -0.7f}, {-0.35f, 8.2f, -0.5f}, 1, Joint::None);
  AddBoxPair(f, "Clavicle", {0.5f, 5.9f, -0.4f}, {1.45f, 6.4f, 0.4f}, 0, Joint::None);
  AddBoxPair(f, "ShoulderPad", {1.3f, 6.3f, -0.6f}, {2.1f, 6.7f, 0.6f}, 1, Joint::None);
  AddBoxPair(f, "UpperArm", {1.2f, 4.8f, -0.35f}, {1.8f, 6.1f, 0.35f}, 0, Joint::Top);
  AddBoxPair(f, "Forearm", {1.25f, 3.5f, -0.32f}, {1.75f, 4.8f, 0.32f}, 0, Joint::Top);
  AddBoxPair(f, "Hand", {1.2f, 3.0f, -0.4f}, {1.8f, 3.5f, 0.4f}, 0, Joint::Top);
  AddBoxPair(f, "Claw1", {1.55f, 2.4f, -0.5f}, {1.7f, 3.0f, -0.35f}, 1, Joint::Top);
  AddBoxPair(f, "Claw2", {1.3f, 2.4f, -0.5f}, {1.45f, 3.0f, -0.35f}, 1, Joint::Top);
  AddBoxPair(f, "Thigh", {0.3f, 1.8f, -0.5f}, {0.95f, 3.4f, 0.5f}, 0, Joint::Top);
  AddBoxPair(f, "Shin", {0.35f, 0.2f, -0.42f}, {0.9f, 1.8f, 0.42f}, 0, Joint::Top);
  AddBoxPair(f, "Foot", {0.25f, 0.0f, -0.9f}, {1.0f, 0.3f, 0.4f}, 1, Joint::Top);
  for (int i = 1; i <= 10; ++i) {
    std::string name = "Tail" + std::to_string(i);
    // The tail boxes are derived from the bones, so changing the links' offsets above moves the
    // boxes along.
    Vec3 start = BindPosition(f.bones, Find(f.bones, name));
    // Tapers the tail: the half width is 0.4185 at link 1 and 0.135 at link 10. Links are 0.6
    // apart and the boxes 0.62 long, so each reaches a little into the next.
    float half = 0.45f * (1.0f - 0.07f * float(i));
    f.boxes.push_back({Find(f.bones, name), {-half, start.y - half, start.z}, {half, start.y + half, start.z + 0.62f},
                       0, Joint::Front});
  }

  auto tail = [](Poser& p, double t, double amount) {
    // Each link lags half a radian behind the one before it, which sends a wave down the tail. The
    // turns add up along the chain, so the tip swings much further than `amount`.
    for (int i = 1; i <= 10; ++i) p.Set("Tail" + std::to_string(i), RY(amount * Wave(t, -0.5 * i)));
  };
  // The sets capture `tail` by value because they are kept in the figure and run after this
  // function has returned, when the local is gone.
  f.sets.push_back({"Idle", 3.0, [tail](double t, Poser& p) {
                      double s = Wave(t);
                      p.Move("Pelvis", {0, float(0.05 * s), 0});
                      p.Set("Chest", RX(-0.05 * s));
                      p.Set("Head", RX(0.08 * s));
                      p.Both("UpperArm", RZ(0.15), RZ(-0.15));
                      p.Both("Forearm", RX(0.3 + 0.05 * s), RX(0.3 + 0.05 * s));
                      tail(p, t, 0.12);
                    }});
  f.sets.push_back({"Attack", 2.0, [tail](double t, Poser& p) {
                      // The wind-up peaks at t = 0.45 and is gone at 0.7. `follow` starts from 0
                      // at 0.45 and is back at 0 at the end, so the two overlap and the strike has
                      // no jump.
                      double swing = t < 0.45 ? SmoothStep(0.0, 0.45, t) : 1 - SmoothStep(0.45, 0.7, t);
                      double follow = t < 0.45 ? 0.0 : std::sin(kPi * SmoothStep(0.45, 1.0, t));
                      p.Set("R_UpperArm", Then(RZ(-0.4 * swing), RX(2.6 * swing + 0.8 * follow)));
                      p.Set("R_Forearm", RX(0.9 * swing));
                      p.Set("Spine2", RY(0.35 * swing - 0.5 * follow));
                      p.Set("Chest", RX(-0.35 * follow));
                      p.Both("Claw1", RX(-0.6 * swing), RX(0));
                      p.Set("Jaw", RX(0.4 * follow));
                      tail(p, t, 0.3);
                    }});
  f.sets.push_back({"Roar", 2.5, [tail](double t, Poser& p) {
                      // Rises from 0 to 1 at the middle and falls back to 0, at rest before t =
                      // 0.1 and after 0.9. The whole gesture is scaled by this one value.
                      double roar = std::sin(kPi * SmoothStep(0.1, 0.9, t));
                      p.Set("Neck", RX(0.5 * roar));
                      p.Set("Head", RX(0.4 * roar));
                      p.Set("Jaw", RX(0.7 * roar));
                      p.Set("Tongue", RX(0.3 * roar));
                      p.Both("UpperArm", RZ(1.1 * roar), RZ(-1.1 * roar));
                      p.Both("Forearm", RX(0.8 * roar), RX(0.8 * roar));
                      p.Set("Spine2", RX(0.2 * roar));
                      tail(p, t, 0.2 + 0.3 * roar);
                    }});
  f.sets.push_back({"Hurt", 1.0, [tail](double t, Poser& p) {
                      // Half a sine: 0 at both ends and strongest at t = 0.5, so the recoil starts
                      // from and returns to the rest pose.
                      double hit = std::sin(kPi * t);
                      p.Set("Spine1", RX(0.3 * hit));
                      p.Set("Chest", RX(0.25 * hit));
                      p.Set("Head", RX(-0.4 * hit));
                      p.Both("UpperArm", RX(-0.6 * hit), RX(-0.6 * hit));
                      p.Move("Pelvis", {0, float(-0.2 * hit), float(0.3 * hit)});
                      tail(p, t, 0.1);
                    }});
  return f;
}

// ---- the mesh: boxes, their weights and the texture coordinates

struct Vertex {
  Vec3 position, normal;
  float u, v;
  int bone, parent;    // parent: -1 when the corner follows its bone alone
  // The parent's share of the corner; the bone itself gets the rest, so the two add up to 1.
  float parentWeight;
};

struct Mesh {
  // Corners are not shared between faces, because each face has its own normal and texture
  // corners: 24 for each box. The 26 boxes of tolvemar give 624 vertices.
  std::vector<Vertex> vertices;
  std::vector<int> faces;  // three corners each, clockwise seen from outside
  // One entry per triangle, in the order of `faces`.
  std::vector<int> faceMaterials;
};

// The comparison is exact: a corner counts only when its coordinate equals the box's own bound on
// the joint's side.
bool AtJoint(const Box& box, const Vec3& corner) {
  switch (box.joint) {
    case Joint::Top: return corner.y == box.max.y;
    case Joint::Bottom: return corner.y == box.min.y;
    case Joint::Front: return corner.z == box.min.z;
    case Joint::Back: return corner.z == box.max.z;
    case Joint::None: return false;
  }
  return false;
}

void AddBox(const Figure& f, const Box& box, Mesh& mesh) {
  // Each side: its outward normal and two axes across it (u, v).
  struct Side {
    Vec3 normal, u, v;
  };
  // On the upright sides the v axis points down, so the top of the picture is at the top of the
  // box. u and v may form either winding, as the order of corners is checked further down.
  const Side sides[6] = {{{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}},
                         {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
                         {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  Vec3 centre = (box.min + box.max) * 0.5f, half = (box.max - box.min) * 0.5f;
  for (const Side& side : sides) {
    int first = static_cast<int>(mesh.vertices.size());
    const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
      // The axes are unit vectors and the sum is scaled by the half extents in x, y and z, which
      // takes the corner from a cube of -1 to 1 to the real box.
      Vec3 p = centre + (side.normal + side.u * us[k] + side.v * vs[k]) * half;
      int parent = f.bones[box.bone].parent;
      bool blend = parent >= 0 && AtJoint(box, p);
      // Each face shows the whole picture, from 0 to 1 both ways, whatever its size. A joint
      // corner gets 0.35 from the parent and 0.65 from its own bone; the parent is stored as -1
      // elsewhere so that WriteMesh gives it no share.
      mesh.vertices.push_back({p, side.normal, (us[k] + 1) / 2, (vs[k] + 1) / 2, box.bone, blend ? parent : -1,
                               blend ? 0.35f : 0.0f});
    }
    // Corners 0, 1, 2, 3 go clockwise seen from outside when (b - a) x (c - a)
    // points along the outward normal, as a left-handed front face has it.
    Vec3 a = mesh.vertices[first].position, b = mesh.vertices[first + 1].position, c = mesh.vertices[first + 2].position;
    Vec3 n(0.0f);
    Vec3 e1 = b - a, e2 = c - a;
    n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    // For the front face corners 0, 1 and 2 are top left, top right and bottom right as (x, y).
    // With half extents of 1 the edges are (2,0,0) and (2,-2,0), their product is (0,0,-4), and
    // against the normal (0,0,-1) that gives 4, so the first order is used.
    bool clockwise = n.x * side.normal.x + n.y * side.normal.y + n.z * side.normal.z > 0;
    const int order[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
    for (int k = 0; k < 6; ++k) mesh.faces.push_back(first + order[clockwise ? 0 : 1][k]);
    // Twice, once for each triangle of the face; the list must stay as long as the number of
    // triangles.
    mesh.faceMaterials.push_back(box.material);
    mesh.faceMaterials.push_back(box.material);
  }
}

// Faces sorted by material, as the subsets draw them.
Mesh BuildMesh(const Figure& f) {
  Mesh mesh;
  // The outer loop over materials does the sorting: boxes keep their order within a material. A
  // box whose material is not in the list would not be added.
  for (int material = 0; material < int(f.materials.size()); ++material) {
    for (const Box& box : f.boxes) {
      if (box.material == material) AddBox(f, box, mesh);
    }
  }
  return mesh;
}

// ---- writing

class Text {
 public:
  void Line(const std::string& line) { m_text += line + "\n"; }
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // A single call holds at most 511 characters and the rest is cut off. Long lists therefore go
    // out item by item, and text of unknown length through Line.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_text += buffer;
  }
  const std::string& Result() const { return m_text; }

 private:
  std::string m_text;
};

// Six decimals, and never "-0.000000".
std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  std::string text = buffer;
  // Besides the look of the file this matters to WriteKeys, which compares values as text:
  // "-0.000000" and "0.000000" would otherwise count as a change.
  if (text == "-0.000000") text = "0.000000";
  return text;
}

std::string MatrixText(const Mat4& m) {
  std::string text;
  // Goes through the first index slowest, four numbers for each of its values, and closes the last
  // one with ";;".
  for (int i = 0; i < 16; ++i) text += Number(m(i / 4, i % 4)) + (i < 15 ? "," : ";;");
  return text;
}

void WriteMaterial(Text& out, const Material& m) {
  out.Printf(" Material %s {\n", m.name);
  out.Printf("  %s;%s;%s;1.000000;;\n", Number(m.r).c_str(), Number(m.g).c_str(), Number(m.b).c_str());
  out.Line("  8.000000;");
  out.Line("  0.200000;0.200000;0.200000;;");
  // The emissive colour is the material's own colour scaled down: Cloth with blue 0.85 and a share
  // of 0.15 gives 0.1275.
  out.Printf("  %s;%s;%s;;\n", Number(m.r * m.emissive).c_str(), Number(m.g * m.emissive).c_str(),
             Number(m.b * m.emissive).c_str());
  if (m.texture) out.Printf("  TextureFilename {\n   \"%s\";\n  }\n", m.texture);
  out.Line(" }");
}

template <typename Item>
void WriteList(Text& out, const std::vector<Item>& items, const std::function<std::string(const Item&)>& text) {
  // Writes the count, then the items, separated by "," with ";" after the last. Callers name the
  // item type explicitly, since it cannot be deduced from a lambda passed as a std::function.
  out.Printf("  %zu;\n", items.size());
  for (size_t i = 0; i < items.size(); ++i) out.Line("  " + text(items[i]) + (i + 1 < items.size() ? "," : ";"));
}

// Nests each child's frame inside its parent's braces, and this nesting is what carries the
// hierarchy into the file. Just the translation is needed, as the bones are unrotated at rest. A
// bone that does not lead back to the starting one would not be written.
void WriteFrames(Text& out, const Figure& f, int bone, const std::string& indent) {
  Mat4 local = platform::math::MatrixTranslation(f.bones[bone].translation.x, f.bones[bone].translation.y,
                                                 f.bones[bone].translation.z);
  out.Printf("%sFrame %s {\n", indent.c_str(), f.bones[bone].name.c_str());
  out.Printf("%s FrameTransformMatrix {\n%s  %s\n%s }\n", indent.c_str(), indent.c_str(), MatrixText(local).c_str(),
             indent.c_str());
  for (int child = 0; child < int(f.bones.size()); ++child) {
    if (f.bones[child].parent == bone) WriteFrames(out, f, child, indent + " ");
  }
  out.Printf("%s}\n", indent.c_str());
}

void WriteMesh(Text& out, const Figure& f, const Mesh& mesh) {
  std::vector<int> faceIndex(mesh.faces.size() / 3);
  // WriteList passes items and not positions, so this list of 0, 1, 2 and so on hands it the
  // triangle numbers from which `face` looks up the corners.
  for (size_t i = 0; i < faceIndex.size(); ++i) faceIndex[i] = int(i);
  // The mesh gets a frame of its own beside the bones' tree, not inside it, since its vertices are
  // in model space.
  out.Line("Frame Body {");
  out.Printf(" FrameTransformMatrix {\n  %s\n }\n", MatrixText(Mat4()).c_str());
  out.Line(" Mesh BodyMesh {");
  WriteList<Vertex>(out, mesh.vertices, [](const Vertex& v) {
    return Number(v.position.x) + ";" + Number(v.position.y) + ";" + Number(v.position.z) + ";";
  });
  auto face = [&mesh](const int& i) {
    return "3;" + std::to_string(mesh.faces[i * 3]) + "," + std::to_string(mesh.faces[i * 3 + 1]) + "," +
           std::to_string(mesh.faces[i * 3 + 2]) + ";";
  };
  WriteList<int>(out, faceIndex, face);
  out.Line("  MeshNormals {");
  WriteList<Vertex>(out, mesh.vertices, [](const Vertex& v) {
    return Number(v.normal.x) + ";" + Number(v.normal.y) + ";" + Number(v.normal.z) + ";";
  });
  // Vertices and normals are written from the same list, so one set of face indices fits both.
  WriteList<int>(out, faceIndex, face);
  out.Line("  }");
  out.Line("  MeshTextureCoords {");
  WriteList<Vertex>(out, mesh.vertices, [](const Vertex& v) { return Number(v.u) + ";" + Number(v.v) + ";"; });
  out.Line("  }");
  out.Line("  MeshMaterialList {");
  out.Printf("   %zu;\n", f.materials.size());
  WriteList<int>(out, mesh.faceMaterials, [](const int& m) { return std::to_string(m); });
  for (const Material& m : f.materials) WriteMaterial(out, m);
  out.Line("  }");
  // At most two bones act on a vertex, its own and the parent, hence 2; a triangle's three corners
  // can thus bring in 6. Blending with a further bone would have to raise both numbers.
  out.Printf("  XSkinMeshHeader {\n   2;\n   6;\n   %zu;\n  }\n", f.bones.size());
  // Bones without vertices are written as well, with a count of 0, so the number of blocks agrees
  // with the header. The root is such a bone in both figures.
  for (int bone = 0; bone < int(f.bones.size()); ++bone) {
    std::vector<int> vertices;
    std::vector<float> weights;
    for (int v = 0; v < int(mesh.vertices.size()); ++v) {
      const Vertex& x = mesh.vertices[v];
      // The upper corners of the "L_Forearm" box give 0.65 here when the loop is at that bone and
      // 0.35 when it is at "L_UpperArm". An unblended corner has parent -1, which matches no bone,
      // and gives its own bone the full 1.
      float w = x.bone == bone ? 1.0f - x.parentWeight : (x.parent == bone ? x.parentWeight : 0.0f);
      if (w > 0.0f) {
        vertices.push_back(v);
        weights.push_back(w);
      }
    }
    Vec3 at = BindPosition(f.bones, bone);
    out.Printf("  SkinWeights {\n   \"%s\";\n", f.bones[bone].name.c_str());
    out.Printf("   %zu;\n", vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) out.Printf("   %d%s\n", vertices[i], i + 1 < vertices.size() ? "," : ";");
    for (size_t i = 0; i < weights.size(); ++i) {
      out.Printf("   %s%s\n", Number(weights[i]).c_str(), i + 1 < weights.size() ? "," : ";");
    }
    // Takes a model-space vertex into the bone's space. With no rotation at rest the inverse of
    // the bind transform is just the negated position: for "L_Forearm", at (0.55, 2.5, 0), it is a
    // shift by (-0.55, -2.5, 0).
    out.Printf("   %s\n  }\n", MatrixText(platform::math::MatrixTranslation(-at.x, -at.y, -at.z)).c_str());
  }
  out.Line(" }");
  out.Line("}");
}

// A key's quaternion as the format stores it: w first, the vector part
// negated (the format keeps the inverse rotation).
std::string RotationKeyText(const Quat& q) {
  return "4;" + Number(q.w) + "," + Number(-q.x) + "," + Number(-q.y) + "," + Number(-q.z) + ";;";
}
std::string VectorKeyText(const Vec3& v) { return "3;" + Number(v.x) + "," + Number(v.y) + "," + Number(v.z) + ";;"; }

// Keys of one kind for one bone: all of them, or the first and last when
// the value never changes.
void WriteKeys(Text& out, int type, const std::vector<int>& times, const std::vector<std::string>& values) {
  // Compares the printed text, so a movement too small for six decimals counts as none.
  bool constant = std::all_of(values.begin(), values.end(), [&](const std::string& v) { return v == values[0]; });
  std::vector<size_t> picked;
  for (size_t i = 0; i < times.size(); ++i) {
    // Both ends are kept even for a constant value, so the keys still span the whole period. The
    // scales never change and come down to two keys in place of 33.
    if (!constant || i == 0 || i + 1 == times.size()) picked.push_back(i);
  }
  // The type numbers are those of the .x format: 0 for rotation, 1 for scale and 2 for position.
  out.Printf("   AnimationKey {\n    %d;\n    %zu;\n", type, picked.size());
  for (size_t k = 0; k < picked.size(); ++k) {
    out.Printf("    %d;%s%s\n", times[picked[k]], values[picked[k]].c_str(), k + 1 < picked.size() ? "," : ";");
  }
  out.Line("   }");
}

void WriteAnimationSet(Text& out, const Figure& f, const AnimationSet& set) {
  // Rounded, not truncated: a period such as 1.3 has no exact binary form, and a product just
  // below the whole number would lose a tick.
  int periodTicks = int(std::lround(set.seconds * kTicksPerSecond));
  std::vector<Pose> poses;
  std::vector<int> times;
  for (int k = 0; k <= kKeySegments; ++k) {
    // Each sample starts from a fresh pose. Move adds to the translation, so reusing one pose
    // would pile up the shifts from key to key.
    Pose pose{std::vector<Quat>(f.bones.size()), {}};
    for (const Bone& bone : f.bones) pose.translation.push_back(bone.translation);
    Poser poser{f.bones, pose};
    set.pose(double(k) / kKeySegments, poser);
    poses.push_back(pose);
    // Multiplied before dividing, so the last key falls exactly on periodTicks and no rounding
    // builds up along the way.
    times.push_back(periodTicks * k / kKeySegments);
  }
  out.Printf("AnimationSet %s {\n", set.name);
  for (int bone = 0; bone < int(f.bones.size()); ++bone) {
    std::vector<std::string> rotations, scales, positions;
    for (const Pose& pose : poses) {
      rotations.push_back(RotationKeyText(pose.rotation[bone]));
      scales.push_back(VectorKeyText({1, 1, 1}));
      positions.push_back(VectorKeyText(pose.translation[bone]));
    }
    // Refers to the frame by name, so this must be the very name WriteFrames gave the bone.
    out.Printf(" Animation {\n  {%s}\n", f.bones[bone].name.c_str());
    WriteKeys(out, 0, times, rotations);
    WriteKeys(out, 1, times, scales);
    WriteKeys(out, 2, times, positions);
    out.Line(" }");
  }
  out.Line("}");
}

std::string XFile(const Figure& f, const char* about) {
  Text out;
  out.Line("xof 0303txt 0032");
  out.Printf("// %s Made by tools/gen_skinned_models.\n\n", about);
  out.Printf("AnimTicksPerSecond {\n %d;\n}\n\n", kTicksPerSecond);
  // The frames come first, because the skin weights and the animations that follow refer to them
  // by name.
  WriteFrames(out, f, 0, "");
  out.Line("");
  WriteMesh(out, f, BuildMesh(f));
  for (const AnimationSet& set : f.sets) {
    out.Line("");
    WriteAnimationSet(out, f, set);
  }
  return out.Result();
}

bool WriteFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // The close is evaluated before `ok`, so the file is closed even after a short write, and a
  // failure at closing is reported too.
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && ok;
}

// The figure's skin: a warm tone with a darker rim on every box face and a
// stripe across it, so that turns and bends read in the picture.
bool WriteSkinTexture(const std::string& path) {
  constexpr int kSize = 64;
  std::vector<uint8_t> rgba(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
      // Measured at pixel centres, the rim is 5 pixels wide on each edge and the stripe covers
      // rows 28 to 35. Each box face shows the whole picture, so these marks repeat on every
      // skin-coloured face.
      bool rim = u < 0.08 || u > 0.92 || v < 0.08 || v > 0.92;
      bool stripe = std::fabs(v - 0.5) < 0.06;
      double r = 0.93, g = 0.72, b = 0.55;
      // The rim is tested first, so the stripe stops where it meets the dark border.
      double k = rim ? 0.55 : (stripe ? 0.75 : 1.0);
      uint8_t* p = &rgba[(y * kSize + x) * 4];
      p[0] = uint8_t(std::lround(r * k * 255));
      p[1] = uint8_t(std::lround(g * k * 255));
      p[2] = uint8_t(std::lround(b * k * 255));
      p[3] = 255;
    }
  }
  return stbi_write_png(path.c_str(), kSize, kSize, 4, rgba.data(), kSize * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets = argc > 1 ? argv[1] : "Assets";
  std::string models = assets + "/Models/";
  bool ok = WriteFile(models + "tolvemar2.x",
                      XFile(Tolvemar(), "The player figure: a root frame and 26 bones, facing -z, feet on y = 0."));
  // The call stands before `&& ok`, so the later files are still attempted after a failure and
  // `ok` remembers it. The Models folder must exist already, as fopen does not create it.
  ok = WriteFile(models + "colossus.x",
                 XFile(Colossus(), "The boss: a root frame and 40 bones, facing -z, feet on y = 0, a tail behind.")) && ok;
  ok = WriteSkinTexture(models + "tolvemar.png") && ok;
  if (!ok) std::fprintf(stderr, "could not write into %s\n", models.c_str());
  return ok ? 0 : 1;
}
