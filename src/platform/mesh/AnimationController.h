#pragma once

#include "platform/math/Quaternion.h"
#include "platform/math/Types.h"
#include "platform/mesh/SkinnedXFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Keyframed animation of a frame hierarchy, as the old kit's animation
// controller did it: named animation sets of keys, tracks that each play a
// set at their own speed and position, and the outputs the tracks write,
// the transformation matrices of named frames.
namespace platform::mesh {

// The keys of one set, in seconds. Immutable once made; controllers and
// their clones share it.
class AnimationSet {
 public:
  explicit AnimationSet(const XAnimationSet& source);

  const std::string& Name() const { return m_name; }
  // The time of the last key, in seconds (0 for a set without keys).
  double Period() const { return m_period; }
  // The position inside the period that a track position plays: it wraps
  // (a negative one from the end); 0 for a set of period 0.
  double PeriodicPosition(double position) const;

  uint32_t ChannelCount() const { return static_cast<uint32_t>(m_channels.size()); }
  const std::string& ChannelFrame(uint32_t channel) const { return m_channels[channel].frameName; }
  // A channel's pose at a position inside the period: positions and scales
  // interpolate linearly between keys, rotations along the shorter arc. A
  // kind without keys gives scale 1, no rotation or no translation; before
  // the first key and after the last the nearest key holds.
  void Sample(uint32_t channel, double periodicPosition, math::Vec3& scale, math::Quat& rotation,
              math::Vec3& translation) const;

 private:
  std::string m_name;
  double m_period = 0.0;
  std::vector<XAnimationChannel> m_channels;  // key times in seconds, keys in time order
};

// What a track plays: its set is chosen apart (SetTrackAnimationSet).
struct TrackDesc {
  float weight = 1.0f;
  float speed = 1.0f;
  double position = 0.0;  // seconds of the set played so far
  bool enable = false;
};

class AnimationController {
 public:
  // Room for the given numbers of outputs, sets, tracks and events (events
  // are counted only, for clones). Every track starts enabled, weight 1,
  // speed 1, position 0, without a set.
  AnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents);

  uint32_t MaxAnimationOutputs() const { return m_maxOutputs; }
  uint32_t MaxAnimationSets() const { return m_maxSets; }
  uint32_t MaxTracks() const { return m_maxTracks; }
  uint32_t MaxEvents() const { return m_maxEvents; }

  // The matrix the keys of frame `name` are written into. False when the
  // outputs are full, the name is taken or the matrix is null.
  bool RegisterAnimationOutput(const std::string& name, math::Mat4* transformation);
  // False when the sets are full, the set is null or already registered.
  bool RegisterAnimationSet(std::shared_ptr<const AnimationSet> set);

  uint32_t NumAnimationSets() const { return static_cast<uint32_t>(m_sets.size()); }
  const AnimationSet* GetAnimationSet(uint32_t index) const;
  // The first set of that name, or null.
  const AnimationSet* GetAnimationSetByName(const std::string& name) const;

  // Tracks. False for a track beyond MaxTracks(), or a set this controller
  // doesn't hold (null takes the track's set away).
  bool SetTrackAnimationSet(uint32_t track, const AnimationSet* set);
  const AnimationSet* GetTrackAnimationSet(uint32_t track) const;
  bool SetTrackSpeed(uint32_t track, float speed);
  bool SetTrackWeight(uint32_t track, float weight);
  bool SetTrackPosition(uint32_t track, double position);
  bool SetTrackEnable(uint32_t track, bool enable);
  bool GetTrackDesc(uint32_t track, TrackDesc& out) const;

  // Moves the time and every enabled track by seconds (times the track's
  // speed), then writes every output that an enabled track's set animates:
  // the tracks' poses blended by their weights, as scale, rotation and
  // translation. Outputs no enabled track animates keep their matrices.
  void AdvanceTime(double seconds);
  double GetTime() const { return m_time; }
  void ResetTime() { m_time = 0.0; }

  // A copy with its own time and tracks over the same sets and outputs, room
  // for the given numbers; null when they can't hold what this one has.
  std::unique_ptr<AnimationController> Clone(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks,
                                             uint32_t maxEvents) const;

 private:
  struct Output {
    std::string name;
    math::Mat4* transformation;
  };
  struct Track {
    TrackDesc desc;
    int32_t set = -1;  // index into m_sets
  };
  struct Blend {
    float weight = 0.0f;
    math::Vec3 scale{0.0f};
    math::Quat rotation;
    math::Vec3 translation{0.0f};
  };

  int32_t SetIndex(const AnimationSet* set) const;
  void BindChannels();
  void BlendTrack(const Track& track);

  uint32_t m_maxOutputs;
  uint32_t m_maxSets;
  uint32_t m_maxTracks;
  uint32_t m_maxEvents;
  std::vector<Output> m_outputs;
  std::unordered_map<std::string, uint32_t> m_outputIndex;  // by name
  std::vector<std::shared_ptr<const AnimationSet>> m_sets;
  std::unordered_map<const AnimationSet*, uint32_t> m_setIndex;
  // Per set, per channel: the output it writes or -1; made again before an
  // advance after outputs or sets were added.
  std::vector<std::vector<int32_t>> m_channelOutputs;
  bool m_channelsBound = true;
  std::vector<Track> m_tracks;
  std::vector<Blend> m_blends;  // per output, during AdvanceTime
  double m_time = 0.0;
};

}  // namespace platform::mesh
