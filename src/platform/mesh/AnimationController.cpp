#include "platform/mesh/AnimationController.h"

#include "platform/math/Vector.h"

#include <algorithm>
#include <cmath>

namespace platform::mesh {
namespace {

// Keys in seconds and in time order.
template <typename Key>
void ToSeconds(std::vector<Key>& keys, double ticksPerSecond) {
  for (Key& key : keys) key.time /= ticksPerSecond;
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

template <typename Key>
double LastTime(const std::vector<Key>& keys) {
  return keys.empty() ? 0.0 : keys.back().time;
}

// The keys around a time: the index of the first key after it (0 before
// the first, keys.size() after the last) and how far between its neighbours.
template <typename Key>
size_t Segment(const std::vector<Key>& keys, double time, float& fraction) {
  size_t next = static_cast<size_t>(
      std::upper_bound(keys.begin(), keys.end(), time, [](double t, const Key& key) { return t < key.time; }) -
      keys.begin());
  fraction = 0.0f;
  if (next > 0 && next < keys.size()) {
    double span = keys[next].time - keys[next - 1].time;
    fraction = span > 0.0 ? static_cast<float>((time - keys[next - 1].time) / span) : 0.0f;
  }
  return next;
}

template <typename Key>
math::Vec3 SampleVector(const std::vector<Key>& keys, double time, const math::Vec3& none) {
  if (keys.empty()) return none;
  float fraction = 0.0f;
  size_t next = Segment(keys, time, fraction);
  if (next == 0) return keys.front().value;
  if (next == keys.size()) return keys.back().value;
  return math::Vec3Lerp(keys[next - 1].value, keys[next].value, fraction);
}

template <typename Key>
math::Quat SampleRotation(const std::vector<Key>& keys, double time) {
  if (keys.empty()) return math::Quat{};
  float fraction = 0.0f;
  size_t next = Segment(keys, time, fraction);
  if (next == 0) return keys.front().value;
  if (next == keys.size()) return keys.back().value;
  return math::QuaternionSlerp(keys[next - 1].value, keys[next].value, fraction);
}

}  // namespace

// ---- AnimationSet

AnimationSet::AnimationSet(const XAnimationSet& source) : m_name(source.name) {
  double ticks = std::isfinite(source.ticksPerSecond) && source.ticksPerSecond > 0.0 ? source.ticksPerSecond : 4800.0;
  m_channels = source.channels;
  for (XAnimationChannel& channel : m_channels) {
    ToSeconds(channel.scaleKeys, ticks);
    ToSeconds(channel.rotationKeys, ticks);
    ToSeconds(channel.positionKeys, ticks);
    for (XRotationKey& key : channel.rotationKeys) key.value = math::QuaternionNormalize(key.value);
    m_period = std::max({m_period, LastTime(channel.scaleKeys), LastTime(channel.rotationKeys),
                         LastTime(channel.positionKeys)});
  }
}

double AnimationSet::PeriodicPosition(double position) const {
  if (!(m_period > 0.0) || !std::isfinite(position)) return 0.0;
  double wrapped = std::fmod(position, m_period);
  if (wrapped < 0.0) wrapped += m_period;
  return wrapped < m_period ? wrapped : 0.0;
}

void AnimationSet::Sample(uint32_t channel, double periodicPosition, math::Vec3& scale, math::Quat& rotation,
                          math::Vec3& translation) const {
  const XAnimationChannel& c = m_channels[channel];
  scale = SampleVector(c.scaleKeys, periodicPosition, math::Vec3(1.0f));
  rotation = SampleRotation(c.rotationKeys, periodicPosition);
  translation = SampleVector(c.positionKeys, periodicPosition, math::Vec3(0.0f));
}

// ---- AnimationController

AnimationController::AnimationController(uint32_t maxOutputs, uint32_t maxSets, uint32_t maxTracks, uint32_t maxEvents)
    : m_maxOutputs(maxOutputs), m_maxSets(maxSets), m_maxTracks(maxTracks), m_maxEvents(maxEvents) {
  m_tracks.resize(maxTracks);
  for (Track& track : m_tracks) track.desc.enable = true;
}

bool AnimationController::RegisterAnimationOutput(const std::string& name, math::Mat4* transformation) {
  if (!transformation || m_outputs.size() >= m_maxOutputs) return false;
  if (!m_outputIndex.try_emplace(name, static_cast<uint32_t>(m_outputs.size())).second) return false;
  m_outputs.push_back({name, transformation});
  m_channelsBound = false;
  return true;
}

bool AnimationController::RegisterAnimationSet(std::shared_ptr<const AnimationSet> set) {
  if (!set || m_sets.size() >= m_maxSets) return false;
  if (!m_setIndex.try_emplace(set.get(), static_cast<uint32_t>(m_sets.size())).second) return false;
  m_sets.push_back(std::move(set));
  m_channelsBound = false;
  return true;
}

// Which output each channel of each set writes.
void AnimationController::BindChannels() {
  m_channelOutputs.resize(m_sets.size());
  for (size_t set = 0; set < m_sets.size(); ++set) {
    const AnimationSet& s = *m_sets[set];
    std::vector<int32_t>& bound = m_channelOutputs[set];
    bound.assign(s.ChannelCount(), -1);
    for (uint32_t c = 0; c < s.ChannelCount(); ++c) {
      auto output = m_outputIndex.find(s.ChannelFrame(c));
      if (output != m_outputIndex.end()) bound[c] = static_cast<int32_t>(output->second);
    }
  }
  m_channelsBound = true;
}

const AnimationSet* AnimationController::GetAnimationSet(uint32_t index) const {
  return index < m_sets.size() ? m_sets[index].get() : nullptr;
}

const AnimationSet* AnimationController::GetAnimationSetByName(const std::string& name) const {
  for (const auto& set : m_sets) {
    if (set->Name() == name) return set.get();
  }
  return nullptr;
}

int32_t AnimationController::SetIndex(const AnimationSet* set) const {
  auto found = m_setIndex.find(set);
  return found == m_setIndex.end() ? -1 : static_cast<int32_t>(found->second);
}

bool AnimationController::SetTrackAnimationSet(uint32_t track, const AnimationSet* set) {
  int32_t index = set ? SetIndex(set) : -1;
  if (track >= m_tracks.size() || (set && index < 0)) return false;
  m_tracks[track].set = index;
  return true;
}

const AnimationSet* AnimationController::GetTrackAnimationSet(uint32_t track) const {
  if (track >= m_tracks.size() || m_tracks[track].set < 0) return nullptr;
  return m_sets[m_tracks[track].set].get();
}

bool AnimationController::SetTrackSpeed(uint32_t track, float speed) {
  if (track >= m_tracks.size()) return false;
  m_tracks[track].desc.speed = speed;
  return true;
}

bool AnimationController::SetTrackWeight(uint32_t track, float weight) {
  if (track >= m_tracks.size()) return false;
  m_tracks[track].desc.weight = weight;
  return true;
}

bool AnimationController::SetTrackPosition(uint32_t track, double position) {
  if (track >= m_tracks.size()) return false;
  m_tracks[track].desc.position = position;
  return true;
}

bool AnimationController::SetTrackEnable(uint32_t track, bool enable) {
  if (track >= m_tracks.size()) return false;
  m_tracks[track].desc.enable = enable;
  return true;
}

bool AnimationController::GetTrackDesc(uint32_t track, TrackDesc& out) const {
  if (track >= m_tracks.size()) return false;
  out = m_tracks[track].desc;
  return true;
}

void AnimationController::AdvanceTime(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0.0;
  if (!m_channelsBound) BindChannels();
  m_time += seconds;
  m_blends.assign(m_outputs.size(), Blend{});
  for (Track& track : m_tracks) {
    if (!track.desc.enable) continue;
    track.desc.position += seconds * track.desc.speed;
    BlendTrack(track);
  }
  for (size_t o = 0; o < m_outputs.size(); ++o) {
    const Blend& blend = m_blends[o];
    if (!(blend.weight > 0.0f)) continue;
    *m_outputs[o].transformation = math::MatrixScaleRotateTranslate(blend.scale / blend.weight, blend.rotation,
                                                                    blend.translation / blend.weight);
  }
}

// Adds the pose of the track's set at its position to the outputs' blends;
// rotations are blended by weight along the shorter arc.
void AnimationController::BlendTrack(const Track& track) {
  float weight = track.desc.weight;
  if (track.set < 0 || !(weight > 0.0f) || !std::isfinite(weight)) return;
  const AnimationSet& set = *m_sets[track.set];
  const std::vector<int32_t>& bound = m_channelOutputs[track.set];
  double position = set.PeriodicPosition(track.desc.position);
  for (uint32_t c = 0; c < set.ChannelCount(); ++c) {
    if (bound[c] < 0) continue;
    math::Vec3 scale, translation;
    math::Quat rotation;
    set.Sample(c, position, scale, rotation, translation);
    Blend& blend = m_blends[bound[c]];
    blend.weight += weight;
    blend.scale += scale * weight;
    blend.translation += translation * weight;
    blend.rotation = blend.weight == weight ? rotation
                                            : math::QuaternionSlerp(blend.rotation, rotation, weight / blend.weight);
  }
}

std::unique_ptr<AnimationController> AnimationController::Clone(uint32_t maxOutputs, uint32_t maxSets,
                                                                uint32_t maxTracks, uint32_t maxEvents) const {
  if (maxOutputs < m_outputs.size() || maxSets < m_sets.size()) return nullptr;
  auto clone = std::make_unique<AnimationController>(maxOutputs, maxSets, maxTracks, maxEvents);
  clone->m_outputs = m_outputs;
  clone->m_outputIndex = m_outputIndex;
  clone->m_sets = m_sets;
  clone->m_setIndex = m_setIndex;
  clone->m_channelOutputs = m_channelOutputs;
  clone->m_channelsBound = m_channelsBound;
  for (uint32_t t = 0; t < maxTracks && t < m_tracks.size(); ++t) clone->m_tracks[t] = m_tracks[t];
  clone->m_time = m_time;
  return clone;
}

}  // namespace platform::mesh
