#pragma once

#include "core/ResourceManager.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CommonDrawParams;
class GraphicsResources;
class TiXmlElement;
struct RenderTarget;
struct RenderTargetSize;

namespace platform::gfx {
class Device;
class Effect;
class Mesh;
class RenderTarget;
class Texture;
}  // namespace platform::gfx

// The chain files the game loads, and their handles.
constexpr const char* kGlowChainFile = "Assets\\PPGlow.xml";
constexpr const char* kDefaultChainFile = "Assets\\PPDefault.xml";
constexpr const char* kGlowChain = "glow";
constexpr const char* kDefaultChain = "default";

// The technique whose pass makes a chain shrink the picture.
constexpr const char* kDownsampleTechnique = "downsample";
// A pass is drawn at most this many times (and a chain shrinks at most this
// many times: past a few steps every target is one pixel).
constexpr int32_t kMaxPassRepeat = 16;

// One pass of a chain: a technique of the chain's effect, drawn `repeat` times.
struct PostProcessPass {
  std::string technique;
  uint32_t repeat = 0;
};

// What a chain file says.
struct PostProcessChainDesc {
  std::string shader;     // handle of the effect whose techniques the passes name
  std::string name;       // prefix of the chain's render-target handles
  std::string auxShader;  // read and not used
  std::vector<PostProcessPass> passes;
};

// Reads the chain from a file's root element. A "pass" without a technique,
// or whose "num" is not a whole number from 0 to kMaxPassRepeat, is left
// out and described in `skipped`.
void ReadPostProcessChain(const TiXmlElement& root, PostProcessChainDesc& out, std::vector<std::string>& skipped);

// The inverted look's fade: switching on fades it in over the duration,
// switching off fades it out again.
class InvertTransition {
 public:
  // A change of state restarts the fade; the state it already has changes nothing.
  void Set(bool on, float duration);
  // One combine's step of dt seconds: the amount of inversion to draw (0
  // none, 1 full), or nothing once the look is plain again. A fade of no
  // length is complete at once.
  std::optional<float> Step(float dt);
  bool IsInverted() const { return m_inverted; }
  float Elapsed() const { return m_elapsed; }
  float Duration() const { return m_duration; }

 private:
  bool m_inverted = false;
  float m_elapsed = 0.0f;
  float m_duration = 0.0f;
};

// A post-processing chain: full-screen passes of one effect, each a
// technique drawn a number of times, through render targets the chain names
// in the render-target registry, then combined with the scene.
//
// A chain with a "downsample" pass of count n has n targets, each a quarter
// of the width and height of the one before (the first a quarter of the
// screen), and an aux buffer of the smallest one's size: the drawings walk
// down the targets one by one, then ping-pong between the smallest and the
// aux buffer. A chain without one has a single full-screen target, so only
// its first drawing has somewhere to go: a drawing never reads the target it
// writes, and the rest are skipped.
class PostProcessChain {
 public:
  explicit PostProcessChain(PostProcessChainDesc desc);
  ~PostProcessChain();
  PostProcessChain(const PostProcessChain&) = delete;
  PostProcessChain& operator=(const PostProcessChain&) = delete;

  // Sizes the targets for the viewport and registers them in the registry
  // (each sized by the chain's own size entry, which the registry shares, so
  // that a rebuild after a reset takes the size the chain holds then).
  // The handles the registry refused are returned.
  std::vector<std::string> CreateTargets(ResourceManager<RenderTarget>& targets, int viewportWidth,
                                         int viewportHeight);
  // The size entries from the viewport: W / 4, H / 4, then a quarter of
  // that for each further target (the aux buffer as the last one), or the
  // whole viewport without downsampling. A side below one pixel is one.
  void ComputeTargetSizes(int viewportWidth, int viewportHeight);

  // Draws the passes, the first reading the scene. False (nothing drawn)
  // without the effect or one of the targets.
  bool Apply(GraphicsResources& resources, const CommonDrawParams& params, const platform::gfx::Texture& scene,
             platform::gfx::Mesh& quad);
  // Draws the scene with the chain's result over the current render target
  // ("combine", or "combineInv" while the inverted look shows) and advances
  // the inversion by dt. Without a result (Apply drew nothing) the scene is
  // combined with no glow. False without the effect.
  bool Combine(GraphicsResources& resources, const CommonDrawParams& params, const platform::gfx::Texture& scene,
               platform::gfx::Mesh& quad, float dt);
  void SetInvert(bool on, float duration) { m_invert.Set(on, duration); }
  // The smallest target's texture (the only target's without downsampling);
  // null when it is not in the registry.
  const platform::gfx::Texture* LastTargetTexture(const ResourceManager<RenderTarget>& targets) const;

  const std::string& Shader() const { return m_shader; }
  const std::string& Name() const { return m_name; }
  const std::vector<PostProcessPass>& Passes() const { return m_passes; }
  uint32_t DownsampleCount() const { return m_downsampleCount; }
  // Drawings of all passes together.
  uint32_t DrawingCount() const;
  const std::vector<std::string>& TargetHandles() const { return m_targetHandles; }
  const std::string& AuxHandle() const { return m_auxHandle; }
  // Size entry i: the targets', then the aux buffer's.
  const RenderTargetSize& TargetSize(size_t i) const { return *m_sizes[i]; }
  size_t SizeCount() const { return m_sizes.size(); }
  const InvertTransition& Invert() const { return m_invert; }

 private:
  bool AcquireTargets(const ResourceManager<RenderTarget>& targets);
  void ReleaseTargets();
  platform::gfx::RenderTarget* CurrentTarget() const;
  const platform::gfx::Texture* NextTexture(bool advance);
  void DrawRepeats(platform::gfx::Device& device, platform::gfx::Effect& effect, uint32_t passes, uint32_t repeat,
                   platform::gfx::Mesh& quad, const platform::gfx::Texture*& source);

  std::string m_shader;
  std::vector<PostProcessPass> m_passes;
  std::string m_name;
  std::string m_auxHandle;
  std::vector<std::string> m_targetHandles;
  std::vector<std::shared_ptr<RenderTargetSize>> m_sizes;
  uint32_t m_downsampleCount = 0;
  InvertTransition m_invert;
  // Held from Apply to Combine of one frame.
  std::vector<platform::gfx::RenderTarget*> m_targets;
  platform::gfx::RenderTarget* m_aux = nullptr;
  uint32_t m_current = 0;
  bool m_onAux = false;
  const platform::gfx::Texture* m_result = nullptr;
};

// The loader of the chain registry: the file's root through the XML
// document cache, then the targets. Each pass left out, and each target the
// registry refused, is named on the console.
Loaded<PostProcessChain> LoadPostProcessChain(GraphicsResources& resources, const std::string& file);
