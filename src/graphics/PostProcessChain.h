#pragma once

// A post-processing chain ("glow", "default"): a series of full-screen passes
// over the scene. The chains' passes, targets and loader come with the frame
// rendering; until then the graphics manager's chain registry stays empty.
class PostProcessChain {
 public:
  virtual ~PostProcessChain() = default;
};

// The chain files the graphics manager loads at start-up, and their handles.
constexpr const char* kGlowChainFile = "Assets\\PPGlow.xml";
constexpr const char* kDefaultChainFile = "Assets\\PPDefault.xml";
constexpr const char* kGlowChain = "glow";
constexpr const char* kDefaultChain = "default";
