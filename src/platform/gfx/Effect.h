#pragma once

// Effects: named parameters, techniques made of passes, each pass a shader
// program with a render-state block, used the way the old effect framework
// was used (select a technique, set parameters by name, Begin, BeginPass,
// draw, EndPass, End).
//
// ---- The effect file format (XML; the files keep their .fx names)
//
//   <effect>
//     <parameter name="g_mWorldViewProjection" type="float4x4"/>
//     <parameter name="superTint" type="float4" default="1 1 1 1"/>
//     <parameter name="pixelOffsets" type="float2" count="2" default="-1 0  1 0"/>
//     <parameter name="texelOffsets" type="float2" count="2">
//       <annotation name="ConvertPixelsToTexels" type="string" value="pixelOffsets"/>
//     </parameter>
//     <parameter name="MainTexture" type="texture"/>
//     <parameter name="g_hasTexture" type="bool" default="false"/>
//     <code><![CDATA[ vec4 Tint(vec4 c) { return c * superTint; } ]]></code>
//     <shader name="vsMain" stage="vertex"><![CDATA[ ... ]]></shader>
//     <technique name="simple">
//       <pass name="p0">
//         <state depthTest="true" depthWrite="false" cull="none" blend="true"
//                srcBlend="srcalpha" destBlend="invsrcalpha" alphaTest="greater" alphaRef="0.5"/>
//         <vertex shader="vsMain"/>
//         <fragment><![CDATA[ void main() { outColor = Tint(texture(MainTexture, vUv)); } ]]></fragment>
//       </pass>
//     </technique>
//   </effect>
//
// <parameter>: name (a GLSL identifier, unique, not starting with "gl_" or
//   "qor_"), type (float, float2, float3, float4, float4x4, int, bool,
//   texture), count (array elements, 1 to 4096; absent: not an array; not for
//   texture), default (numbers separated by blanks or commas, filled in
//   element by element, the rest 0; bool takes true/false/1/0; matrices are
//   given row after row; a float4x4 without a default is the identity).
//   Children <annotation name=".." type="string|float|int|bool" value=".."/>
//   (type defaults to string).
// GLSL is given in CDATA sections (<![CDATA[ ... ]]>), which keep its line
//   breaks; plain text there is refused.
// <code>: GLSL put into every stage of every pass after the declarations.
// <shader name=".." stage="vertex|fragment">: a stage's source shared by
//   passes that name it (<vertex shader="name"/>); or the pass gives the
//   source inline (<vertex>source</vertex>). Every pass needs both stages.
// <state>: the render states the pass sets; states it doesn't name are left
//   as they are. depthTest, depthWrite, blend: true/false. depthFunc and
//   alphaTest: never, less, equal, lessequal, greater, notequal,
//   greaterequal, always (alphaTest also false/none: off). cull: none, cw,
//   ccw. fill: point, wireframe, solid. srcBlend/destBlend: zero, one,
//   srccolor, invsrccolor, srcalpha, invsrcalpha, destalpha, invdestalpha,
//   destcolor, invdestcolor, srcalphasat. blendOp: add, subtract,
//   revsubtract, min, max. Numbers of the device's enumerations are accepted
//   too. alphaRef: 0..1 (default 0).
// Names and values are case-insensitive, element names are not.
//
// What each stage gets ahead of its source: "#version 330 core", a uniform
// declaration per parameter (float -> float, float2..4 -> vec2..4,
// float4x4 -> mat4, int -> int, bool -> bool, texture -> sampler2D; arrays
// as name[count]), then <code>. The fragment stage also gets
// "out vec4 outColor;", which it writes. Vertex inputs are declared by the
// source with the names of AttributeName (Types.h): "in vec3 inPosition;".
// Matrices are for row vectors: "gl_Position = vec4(inPosition, 1.0) *
// g_mWorldViewProjection;". A pass with alpha testing discards the fragments
// whose outColor.a fails the test against alphaRef.

#include "platform/gfx/Device.h"
#include "platform/gfx/LoadResult.h"
#include "platform/gfx/Types.h"
#include "platform/math/Types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx {

enum class ParameterType : int32_t { Float, Float2, Float3, Float4, Float4x4, Int, Bool, Texture };
enum class AnnotationType : int32_t { String, Float, Int, Bool };

struct Annotation {
  std::string name;
  AnnotationType type = AnnotationType::String;
  std::string text;     // the value as written
  float number = 0.0f;  // float, int and bool (0 or 1) annotations
};

struct ParameterDesc {
  std::string name;
  ParameterType type = ParameterType::Float;
  uint32_t elements = 0;  // 0: not an array
  std::vector<Annotation> annotations;
  // The default value, Bytes() long (floats, or int32 for int and bool).
  std::vector<uint8_t> defaultValue;

  // Floats (or ints) per element: 1, 2, 3, 4, 16; 0 for textures.
  uint32_t Components() const;
  // Values held: max(elements, 1).
  uint32_t ElementCount() const { return elements == 0 ? 1 : elements; }
  // Bytes of the whole value (float2 x 4 elements: 32); 0 for textures.
  uint32_t Bytes() const { return Components() * 4 * ElementCount(); }
  const Annotation* FindAnnotation(std::string_view annotation) const;
};

// The render states a pass sets (unset: left alone) and its alpha test.
struct PassStates {
  std::optional<bool> depthTest;
  std::optional<bool> depthWrite;
  std::optional<CompareFunc> depthFunc;
  std::optional<CullMode> cullMode;
  std::optional<FillMode> fillMode;
  std::optional<bool> alphaBlend;
  std::optional<BlendFactor> srcBlend;
  std::optional<BlendFactor> destBlend;
  std::optional<BlendOp> blendOp;
  std::optional<CompareFunc> alphaTest;  // unset: no alpha test
  float alphaRef = 0.0f;
  // states with the named ones replaced
  RenderStates AppliedTo(RenderStates states) const;
};

struct PassDesc {
  std::string name;
  std::string vertexSource;    // the stage's own source, as written
  std::string fragmentSource;
  int vertexLine = 1;          // file lines where they start, for compiler logs
  int fragmentLine = 1;
  PassStates states;
};

struct TechniqueDesc {
  std::string name;
  std::vector<PassDesc> passes;
};

// A parsed effect file.
struct EffectDesc {
  std::vector<ParameterDesc> parameters;  // in file order
  std::string code;
  int codeLine = 1;
  std::vector<TechniqueDesc> techniques;  // in file order; at least one
  const ParameterDesc* FindParameter(std::string_view name) const;
};

// Parses an effect file's text. Corrupt, with the reason (and the line),
// for XML that is not well formed or an effect that breaks the rules above.
LoadResult ParseEffect(std::string_view text, EffectDesc& out);

// The full GLSL of a pass's stage as it is compiled (prelude and source).
std::string EffectStageSource(const EffectDesc& desc, const PassDesc& pass, bool fragment);

// Begin flags.
constexpr uint32_t kEffectDoNotSaveState = 1;  // End leaves the passes' render states in place

class Effect final : private Device::TextureObserver {
 public:
  // From an asset file (through platform::sys::ResolveAssetPath): NotFound,
  // Corrupt (parse errors), CompileFailed (the message holds the compiler's
  // and linker's log, with the technique and pass), DeviceFailed.
  static LoadResult Load(Device& device, std::string_view assetName, std::unique_ptr<Effect>& out);
  static LoadResult CreateFromText(Device& device, std::string_view text, const std::string& name,
                                   std::unique_ptr<Effect>& out);
  static LoadResult Create(Device& device, const EffectDesc& desc, const std::string& name,
                           std::unique_ptr<Effect>& out);
  ~Effect();
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  const std::string& Name() const { return m_name; }
  const EffectDesc& Desc() const { return m_desc; }

  // ---- techniques. The first technique is selected at creation.
  uint32_t TechniqueCount() const { return static_cast<uint32_t>(m_desc.techniques.size()); }
  const std::string& TechniqueName(uint32_t index) const { return m_desc.techniques[index].name; }
  // False (selection unchanged) for an unknown name, or between Begin and End.
  bool SetTechnique(std::string_view name);
  uint32_t CurrentTechnique() const { return m_technique; }
  const std::string& CurrentTechniqueName() const { return m_desc.techniques[m_technique].name; }
  uint32_t PassCount() const { return static_cast<uint32_t>(m_desc.techniques[m_technique].passes.size()); }

  // ---- parameters, by index in file order or by name.
  uint32_t ParameterCount() const { return static_cast<uint32_t>(m_desc.parameters.size()); }
  const ParameterDesc* Parameter(uint32_t index) const;
  const ParameterDesc* Parameter(std::string_view name) const;
  int ParameterIndex(std::string_view name) const;  // -1 when unknown
  const Annotation* FindAnnotation(std::string_view parameter, std::string_view annotation) const;

  // Setters take effect at the next BeginPass, or, inside a pass, at
  // CommitChanges. Each returns false (value unchanged) for an unknown name
  // or a type it can't write.
  //
  // SetValue copies min(bytes, parameter bytes) raw bytes (floats; int32 for
  // int and bool) from the start of the value; refused for textures.
  bool SetValue(std::string_view name, const void* data, uint32_t bytes);
  // Copies min(bytes, parameter bytes) of the value; false for textures.
  bool GetValue(std::string_view name, void* data, uint32_t bytes) const;
  // Scalars convert between float, int and bool (non-zero is true) and set
  // element 0's first component.
  bool SetFloat(std::string_view name, float value);
  bool SetInt(std::string_view name, int32_t value);
  bool SetBool(std::string_view name, bool value);
  // The first Components() of the vector (float..float4 parameters).
  bool SetVector(std::string_view name, const math::Vec4& value);
  bool SetMatrix(std::string_view name, const math::Mat4& value);
  // Elements from 0, at most the parameter's element count.
  bool SetFloatArray(std::string_view name, const float* values, uint32_t count);
  bool SetVectorArray(std::string_view name, const math::Vec4* values, uint32_t count);
  bool SetMatrixArray(std::string_view name, const math::Mat4* values, uint32_t count);
  // Null clears it. A texture destroyed while set is cleared.
  bool SetTexture(std::string_view name, const Texture* texture);
  bool GetFloat(std::string_view name, float& value) const;
  bool GetInt(std::string_view name, int32_t& value) const;
  bool GetBool(std::string_view name, bool& value) const;
  bool GetVector(std::string_view name, math::Vec4& value) const;
  bool GetMatrix(std::string_view name, math::Mat4& value) const;
  const Texture* GetTexture(std::string_view name) const;

  // ---- drawing. Begin keeps the device's render states (unless
  // kEffectDoNotSaveState) and gives the current technique's pass count.
  // BeginPass binds the pass's program, sets its render states and sends
  // every parameter that changed since the program last got it. End ends an
  // open pass, puts back the render states Begin kept and unbinds the
  // program. False: no device, Begin twice, BeginPass outside Begin or out of
  // range.
  bool Begin(uint32_t* passes, uint32_t flags = 0);
  bool BeginPass(uint32_t pass);
  bool CommitChanges();
  void EndPass();
  void End();
  bool IsBegun() const { return m_begun; }
  int CurrentPass() const { return m_pass; }
  // Begins so far (for tests and benchmarks).
  uint64_t BeginCount() const { return m_beginCount; }

  // The program of a pass (for tests and diagnostics).
  ShaderProgram* PassProgram(uint32_t technique, uint32_t pass) const;

 private:
  struct CompiledPass {
    std::unique_ptr<ShaderProgram> program;
    std::vector<uint64_t> sentVersions;  // per parameter, the version the program has
  };
  struct Value {
    std::vector<uint8_t> bytes;
    const Texture* texture = nullptr;
    uint64_t version = 1;
  };

  Effect(std::shared_ptr<DeviceLink> link, EffectDesc desc, std::string name);
  void OnTextureDestroyed(const Texture& texture) override;
  Device* LiveDevice() const;
  Value* FindValue(std::string_view name, const ParameterDesc** desc);
  const Value* FindValue(std::string_view name, const ParameterDesc** desc) const;
  bool WriteFloats(std::string_view name, const float* values, uint32_t floatCount, uint32_t stride,
                   uint32_t elements);
  void SendChanged(CompiledPass& pass);
  void SendParameter(ShaderProgram& program, uint32_t index);

  std::shared_ptr<DeviceLink> m_link;
  EffectDesc m_desc;
  std::string m_name;
  std::map<std::string, uint32_t, std::less<>> m_index;
  std::vector<Value> m_values;
  std::vector<std::vector<CompiledPass>> m_passes;  // [technique][pass]
  uint32_t m_technique = 0;
  bool m_begun = false;
  bool m_saveState = true;
  int m_pass = -1;
  uint64_t m_nextVersion = 2;
  uint64_t m_beginCount = 0;
  RenderStates m_savedStates;
};

}  // namespace platform::gfx
