/*
 * Checks shader effects described in XML, from the parsed text to the pixels they draw. Most tests
 * load one sample effect onto a null device that records calls, so they can read back uniforms,
 * render states and the bound program without a GPU. Values set on the effect are held there and
 * reach a program at BeginPass or CommitChanges, and the device's earlier state comes back at End
 * unless a flag says otherwise. The parse tests need no device and look at refusals, defaults and
 * generated source. The last group compiles and draws on a GL device and compares the colours read
 * back.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/Effect.h"
#include "platform/gfx/VertexFormats.h"
#include "platform/gfx/null/NullDevice.h"
#include "platform/math/Matrix.h"
#include "support/DeepXml.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::gfx;
using platform::math::Mat4;
using platform::math::Vec4;

// The path is relative, so the tests must run from the folder that holds "tests". Names, order and
// default values in this effect are repeated as expected values in the tests below, so a change to
// it has to be made in both places.
constexpr const char* kExample = "tests/platform/gfx/data/TexturedQuad.fx";

// A minimal effect with the given parameters, states and fragment body.
std::string EffectText(const std::string& parameters, const std::string& states = "",
                       const std::string& fragment = "void main() { outColor = vec4(1.0); }") {
  return "<effect>" + parameters + "<technique name=\"t\"><pass>" + states +
         "<vertex><![CDATA[in vec3 inPosition; void main() { gl_Position = vec4(inPosition, 1.0); }]]></vertex>"
         "<fragment><![CDATA[" + fragment + "]]></fragment></pass></technique></effect>";
}

// Each test gets its own device and a freshly loaded effect, so values or techniques set in one
// test can't reach another.
class NullEffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion here keeps the test body from running, so the bodies may use `effect`
    // without a null check.
    LoadResult result = Effect::Load(device, kExample, effect);
    ASSERT_TRUE(result) << result.message;
  }
  // The program of a technique's first pass. Index 0 is "simple" and 1 is "cutout", the order in
  // the sample effect.
  ShaderProgram& Program(uint32_t technique = 0) { return *effect->PassProgram(technique, 0); }

  // Declared before the effect so that it is destroyed after it: members go in reverse order, and
  // the effect was created on this device.
  NullDevice device;
  std::unique_ptr<Effect> effect;
};

TEST_F(NullEffectTest, ParametersAndAnnotationsAreListedInFileOrder) {
  struct Expected {
    const char* name;
    ParameterType type;
    // 0 means a single value, not an array; pixelOffsets has 2.
    uint32_t elements;
    // Size of the whole value, all elements together: float2 times 2 is 2 * 4 * 2 = 16. A bool
    // takes 4 bytes, and a texture has no value bytes at all.
    uint32_t bytes;
  } expected[] = {{"g_mWorldViewProjection", ParameterType::Float4x4, 0, 64},
                  {"superTint", ParameterType::Float4, 0, 16},
                  {"MainTexture", ParameterType::Texture, 0, 0},
                  {"g_hasTexture", ParameterType::Bool, 0, 4},
                  {"pixelOffsets", ParameterType::Float2, 2, 16},
                  {"texelOffsets", ParameterType::Float2, 2, 16}};
  // Must stop the test on a mismatch, because the loop below indexes `expected` by the effect's
  // own count.
  ASSERT_EQ(std::size(expected), effect->ParameterCount());
  for (uint32_t i = 0; i < effect->ParameterCount(); ++i) {
    const ParameterDesc* p = effect->Parameter(i);
    EXPECT_EQ(expected[i].name, p->name);
    EXPECT_EQ(expected[i].type, p->type) << p->name;
    EXPECT_EQ(expected[i].elements, p->elements) << p->name;
    EXPECT_EQ(expected[i].bytes, p->Bytes()) << p->name;
    // Looking a parameter up by name has to lead back to the index it was listed under.
    EXPECT_EQ(static_cast<int>(i), effect->ParameterIndex(p->name));
  }
  // Unknown indexes and names are answered with null or -1, which callers can test for.
  EXPECT_EQ(nullptr, effect->Parameter(99u));
  EXPECT_EQ(nullptr, effect->Parameter("g_missing"));
  EXPECT_EQ(-1, effect->ParameterIndex("g_missing"));

  // The annotation's text is the name of another parameter: it sits on the target, texelOffsets,
  // and points to its source, pixelOffsets.
  const Annotation* convert = effect->FindAnnotation("texelOffsets", "ConvertPixelsToTexels");
  ASSERT_TRUE(convert);
  EXPECT_EQ(AnnotationType::String, convert->type);
  EXPECT_EQ("pixelOffsets", convert->text);
  EXPECT_EQ("Tint", effect->Parameter(1u)->annotations.at(0).text);
  EXPECT_EQ(nullptr, effect->FindAnnotation("superTint", "ConvertPixelsToTexels"));
}

// What the game does with the annotation: texel offsets from pixel offsets.
TEST_F(NullEffectTest, AnnotatedPixelOffsetsConvertToTexelOffsets) {
  // The second size shows that the conversion starts again from the untouched pixel offsets. Had
  // the first round overwritten its source, the values for 1280 x 800 would be divided twice.
  for (auto [width, height] : {std::pair{640.0f, 480.0f}, std::pair{1280.0f, 800.0f}}) {
    for (uint32_t i = 0; i < effect->ParameterCount(); ++i) {
      const ParameterDesc* p = effect->Parameter(i);
      const Annotation* a = p->FindAnnotation("ConvertPixelsToTexels");
      const ParameterDesc* source = a ? effect->Parameter(a->text) : nullptr;
      // Skips parameters without the annotation, and those whose annotation names no parameter.
      if (!source) continue;
      std::vector<float> offsets(source->Bytes() / 4);
      ASSERT_TRUE(effect->GetValue(source->name, offsets.data(), source->Bytes()));
      // The floats are x, y pairs: even places are divided by the width, odd ones by the height.
      // At 640 x 480 the first pair, 2 and -1, becomes 0.003125 and about -0.00208.
      for (size_t k = 0; k < offsets.size(); k += 2) offsets[k] /= width, offsets[k + 1] /= height;
      ASSERT_TRUE(effect->SetValue(p->name, offsets.data(), static_cast<uint32_t>(offsets.size() * 4)));
    }
    float texels[4] = {};
    ASSERT_TRUE(effect->GetValue("texelOffsets", texels, sizeof(texels)));
    EXPECT_FLOAT_EQ(2 / width, texels[0]);
    EXPECT_FLOAT_EQ(-1 / height, texels[1]);
    EXPECT_FLOAT_EQ(4 / width, texels[2]);
    EXPECT_FLOAT_EQ(8 / height, texels[3]);
  }
}

TEST_F(NullEffectTest, TechniquesAndPasses) {
  ASSERT_EQ(2u, effect->TechniqueCount());
  EXPECT_EQ("simple", effect->CurrentTechniqueName());
  EXPECT_TRUE(effect->SetTechnique("cutout"));
  EXPECT_EQ(1u, effect->CurrentTechnique());
  // A refused name leaves the current technique as it was, which the next line confirms.
  EXPECT_FALSE(effect->SetTechnique("nothing"));
  EXPECT_EQ("cutout", effect->CurrentTechniqueName());

  uint32_t passes = 0;
  // A pass can't begin before Begin has been called.
  EXPECT_FALSE(effect->BeginPass(0));
  ASSERT_TRUE(effect->Begin(&passes));
  EXPECT_EQ(1u, passes);
  // Between Begin and End, a second Begin and a change of technique are both refused, and so is a
  // pass index equal to the pass count.
  EXPECT_FALSE(effect->Begin(&passes));
  EXPECT_FALSE(effect->SetTechnique("simple"));
  EXPECT_FALSE(effect->BeginPass(1));
  ASSERT_TRUE(effect->BeginPass(0));
  // BeginPass is what binds the program; it is the one of technique 1, chosen above.
  EXPECT_EQ(&Program(1), device.GetShaderProgram());
  EXPECT_EQ(0, effect->CurrentPass());
  effect->EndPass();
  effect->End();
  // End puts back the program that was bound before Begin, here none.
  EXPECT_EQ(nullptr, device.GetShaderProgram());
  EXPECT_FALSE(effect->IsBegun());
}

TEST_F(NullEffectTest, PassStatesApplyAndBeginKeepsWhatWasThere) {
  RenderStates before;
  // Blending is switched on because the pass switches it off, and wireframe is set because the
  // pass doesn't mention the fill mode. One shows an override and the other a state that is left
  // alone.
  before.alphaBlend = true;
  before.fillMode = FillMode::Wireframe;
  device.SetRenderStates(before);
  uint32_t passes = 0;
  ASSERT_TRUE(effect->Begin(&passes));
  ASSERT_TRUE(effect->BeginPass(0));
  RenderStates inPass = device.GetRenderStates();
  EXPECT_FALSE(inPass.depthTest);
  EXPECT_FALSE(inPass.depthWrite);
  EXPECT_EQ(CullMode::None, inPass.cullMode);
  EXPECT_FALSE(inPass.alphaBlend);
  EXPECT_EQ(FillMode::Wireframe, inPass.fillMode);  // not named by the pass
  effect->EndPass();
  effect->End();
  // All states match again, including those the pass had changed.
  EXPECT_EQ(before, device.GetRenderStates());

  // With this flag End restores nothing, so the pass's states stay on the device. The device
  // starts from `before` again, which is why the result must equal `inPass`. End is also called
  // here with the pass still open.
  ASSERT_TRUE(effect->Begin(&passes, kEffectDoNotSaveState));
  ASSERT_TRUE(effect->BeginPass(0));
  effect->End();
  EXPECT_EQ(inPass, device.GetRenderStates());
}

// The values are read from the program, not from the effect, so they show what was really sent and
// when.
TEST_F(NullEffectTest, ValuesReachTheProgramAtBeginPassOrCommit) {
  const Vec4 red(1, 0, 0, 1);
  ASSERT_TRUE(effect->SetVector("superTint", red));
  uint32_t passes = 0;
  ASSERT_TRUE(effect->Begin(&passes));
  ASSERT_TRUE(effect->BeginPass(0));
  EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), NullDevice::UniformValues(Program(), "superTint"));
  // Uniforms are read back as floats, so true shows as 1.
  EXPECT_EQ((std::vector<float>{1}), NullDevice::UniformValues(Program(), "g_hasTexture"));
  EXPECT_EQ(16u, NullDevice::UniformValues(Program(), "g_mWorldViewProjection").size());

  // Inside a pass a change waits for CommitChanges; only changed values are sent again.
  ASSERT_TRUE(effect->SetBool("g_hasTexture", false));
  // The effect already holds false, but the program still has the value sent at BeginPass.
  EXPECT_EQ((std::vector<float>{1}), NullDevice::UniformValues(Program(), "g_hasTexture"));
  // Empties the call log so that the count below covers this commit alone.
  device.ClearCalls();
  ASSERT_TRUE(effect->CommitChanges());
  EXPECT_EQ((std::vector<float>{0}), NullDevice::UniformValues(Program(), "g_hasTexture"));
  // One call, for g_hasTexture; the tint and the matrix are unchanged and aren't sent again.
  EXPECT_EQ(1u, device.CountCalls("SetUniform"));
  device.ClearCalls();
  ASSERT_TRUE(effect->CommitChanges());
  EXPECT_EQ(0u, device.CountCalls("SetUniform"));
  effect->End();
  // Outside Begin and End there is no pass to send values to, so the commit is refused.
  EXPECT_FALSE(effect->CommitChanges());

  // Another technique's program gets every value at its first pass.
  ASSERT_TRUE(effect->SetTechnique("cutout"));
  ASSERT_TRUE(effect->Begin(&passes));
  ASSERT_TRUE(effect->BeginPass(0));
  // Red was set while "simple" was current and was already sent to that program. It must still
  // reach this one, so what counts as sent can't be shared between programs.
  EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), NullDevice::UniformValues(Program(1), "superTint"));
  effect->End();
}

TEST_F(NullEffectTest, SettersConvertAndRefuseWhatTheyCantWrite) {
  Vec4 v;
  ASSERT_TRUE(effect->GetVector("superTint", v));
  EXPECT_EQ(Vec4(1, 1, 1, 1), v);
  Mat4 m;
  ASSERT_TRUE(effect->GetMatrix("g_mWorldViewProjection", m));
  EXPECT_EQ(Mat4::Identity(), m);

  // Writing a number to a bool stores whether it is non-zero: 0.0 reads back as false, and 7 reads
  // back as 1.
  EXPECT_TRUE(effect->SetFloat("g_hasTexture", 0.0f));
  bool b = true;
  ASSERT_TRUE(effect->GetBool("g_hasTexture", b));
  EXPECT_FALSE(b);
  EXPECT_TRUE(effect->SetInt("g_hasTexture", 7));
  int32_t i = 0;
  ASSERT_TRUE(effect->GetInt("g_hasTexture", i));
  EXPECT_EQ(1, i);

  // A vector into a float2 array sets element 0's two components.
  ASSERT_TRUE(effect->SetVector("pixelOffsets", Vec4(5, 6, 7, 8)));
  float offsets[4];
  ASSERT_TRUE(effect->GetValue("pixelOffsets", offsets, sizeof(offsets)));
  // Only 5 and 6 fit in element 0; 7 and 8 are dropped, and element 1 keeps its earlier 4 and 8.
  EXPECT_EQ((std::vector<float>{5, 6, 4, 8}), std::vector<float>(offsets, offsets + 4));
  // The 99s mark the components that must not arrive: each vector gives only its first two to a
  // float2 element.
  const Vec4 pair[2] = {{1, 2, 99, 99}, {3, 4, 99, 99}};
  ASSERT_TRUE(effect->SetVectorArray("pixelOffsets", pair, 2));
  ASSERT_TRUE(effect->GetValue("pixelOffsets", offsets, sizeof(offsets)));
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), std::vector<float>(offsets, offsets + 4));
  const float five[5] = {9, 8, 7, 6, 5};
  // The array holds four floats, so the fifth is dropped and the call still succeeds.
  ASSERT_TRUE(effect->SetFloatArray("pixelOffsets", five, 5));
  ASSERT_TRUE(effect->GetValue("pixelOffsets", offsets, sizeof(offsets)));
  EXPECT_EQ((std::vector<float>{9, 8, 7, 6}), std::vector<float>(offsets, offsets + 4));

  // A value larger than the parameter is cut to its size; a smaller one sets its start.
  const float tint[6] = {0.5f, 0.25f, 0, 1, 42, 42};
  ASSERT_TRUE(effect->SetValue("superTint", tint, sizeof(tint)));
  // Four bytes rewrite x alone; y, z and w must survive from the call before. In that call 24
  // bytes were cut to 16, which dropped both 42s.
  ASSERT_TRUE(effect->SetValue("superTint", tint, 4));
  ASSERT_TRUE(effect->GetVector("superTint", v));
  EXPECT_EQ(Vec4(0.5f, 0.25f, 0, 1), v);

  const Mat4 translation = platform::math::MatrixTranslation(1, 2, 3);
  ASSERT_TRUE(effect->SetMatrix("g_mWorldViewProjection", translation));
  ASSERT_TRUE(effect->GetMatrix("g_mWorldViewProjection", m));
  EXPECT_EQ(translation, m);

  // Refusals by kind: a matrix into a vector, a vector into a matrix, raw bytes into a texture, a
  // texture into a vector, and names the effect doesn't have.
  EXPECT_FALSE(effect->SetMatrix("superTint", translation));
  EXPECT_FALSE(effect->SetVector("g_mWorldViewProjection", v));
  EXPECT_FALSE(effect->SetValue("MainTexture", tint, 4));
  EXPECT_FALSE(effect->SetTexture("superTint", nullptr));
  EXPECT_FALSE(effect->SetFloat("g_missing", 1));
  EXPECT_FALSE(effect->GetValue("g_missing", offsets, 4));
}

TEST_F(NullEffectTest, ATextureDestroyedWhileSetIsDropped) {
  const uint8_t white[4] = {255, 255, 255, 255};
  std::unique_ptr<Texture> texture = device.CreateTexture({1, 1, false}, white);
  ASSERT_TRUE(effect->SetTexture("MainTexture", texture.get()));
  EXPECT_EQ(texture.get(), effect->GetTexture("MainTexture"));
  // Destroys the texture while the effect still refers to it. The effect has to forget it by
  // itself, or the next lookup would return a dangling pointer.
  texture.reset();
  EXPECT_EQ(nullptr, effect->GetTexture("MainTexture"));
  uint32_t passes = 0;
  ASSERT_TRUE(effect->Begin(&passes));
  // A pass still begins when its texture parameter is empty.
  EXPECT_TRUE(effect->BeginPass(0));
  effect->End();
}

TEST(EffectParseTest, BadFilesAreRefusedWithTheirReason) {
  // Stage elements that are well formed, for the duplicate name case, so that the repeated name is
  // the only fault in it.
  const std::string pass = "<vertex><![CDATA[void main() {}]]></vertex><fragment><![CDATA[void main() {}]]></fragment>";
  struct Case {
    const char* name;
    std::string text;
    // Text that must occur somewhere in the message, matched by case. The attribute alphaRef, for
    // example, has to be reported as "alpharef".
    const char* reason;
  } cases[] = {
      {"not xml", "<effect><parameter", "line"},
      {"wrong root", "<shader/>", "<effect>"},
      {"no technique", "<effect/>", "technique"},
      {"empty technique", "<effect><technique name=\"t\"/></effect>", "no pass"},
      {"missing stage", "<effect><technique name=\"t\"><pass><vertex><![CDATA[x]]></vertex></pass></technique></effect>",
       "<fragment>"},
      {"plain text source", "<effect><technique name=\"t\"><pass><vertex>x</vertex></pass></technique></effect>",
       "CDATA"},
      {"unknown stage shader", "<effect><technique name=\"t\"><pass><vertex shader=\"v\"/></pass></technique></effect>",
       "no vertex shader"},
      {"unknown type", EffectText("<parameter name=\"a\" type=\"half\"/>"), "unknown type"},
      {"bad name", EffectText("<parameter name=\"2a\" type=\"float\"/>"), "bad parameter name"},
      {"reserved name", EffectText("<parameter name=\"gl_Thing\" type=\"float\"/>"), "bad parameter name"},
      {"twice", EffectText("<parameter name=\"a\" type=\"float\"/><parameter name=\"a\" type=\"int\"/>"), "twice"},
      {"too many values", EffectText("<parameter name=\"a\" type=\"float2\" default=\"1 2 3\"/>"), "too many"},
      {"bad number", EffectText("<parameter name=\"a\" type=\"float\" default=\"one\"/>"), "bad number"},
      {"bad bool", EffectText("<parameter name=\"a\" type=\"bool\" default=\"yes\"/>"), "bad bool"},
      {"count 0", EffectText("<parameter name=\"a\" type=\"float\" count=\"0\"/>"), "count"},
      {"huge count", EffectText("<parameter name=\"a\" type=\"float\" count=\"99999999\"/>"), "count"},
      {"texture array", EffectText("<parameter name=\"a\" type=\"texture\" count=\"2\"/>"), "texture arrays"},
      {"annotation without value", EffectText("<parameter name=\"a\" type=\"float\"><annotation name=\"b\"/></parameter>"),
       "value"},
      {"bad state", EffectText("", "<state cull=\"sideways\"/>"), "sideways"},
      {"unknown state", EffectText("", "<state zenable=\"true\"/>"), "unknown render state"},
      {"alpha ref out of range", EffectText("", "<state alphaRef=\"2\"/>"), "alpharef"},
      {"unknown element", "<effect><sampler/></effect>", "unknown element"},
      {"nested too deep", qortest::DeepXml("effect"), "elements nest deeper than 256 levels"},
      {"two techniques of one name",
       "<effect><technique name=\"t\"><pass>" + pass + "</pass></technique><technique name=\"t\"><pass>" + pass +
           "</pass></technique></effect>",
       "twice"},
  };
  for (const Case& c : cases) {
    EffectDesc desc;
    LoadResult result = ParseEffect(c.text, desc);
    // Every fault in the text counts as Corrupt, whether it is broken XML or a bad value; only the
    // message tells them apart.
    EXPECT_EQ(LoadError::Corrupt, result.error) << c.name;
    EXPECT_NE(std::string::npos, result.message.find(c.reason)) << c.name << ": " << result.message;
    // A refused text leaves no techniques behind, even when the fault comes after a good one, as
    // with two techniques of one name.
    EXPECT_TRUE(desc.techniques.empty()) << c.name;
  }
}

TEST(EffectParseTest, StatesDefaultsAndGeneratedDeclarations) {
  EffectDesc desc;
  // The parameters leave part of their defaults out: `n` gives two values for three elements, and
  // `w` gives none. The states mix upper case, lower case and a number.
  ASSERT_TRUE(ParseEffect(EffectText("<parameter name=\"n\" type=\"int\" count=\"3\" default=\"-4, 5\"/>"
                                     "<parameter name=\"w\" type=\"float4x4\" count=\"2\"/>",
                                     "<state depthFunc=\"GREATER\" srcBlend=\"5\" destBlend=\"invsrcalpha\" "
                                     "blendOp=\"max\" fill=\"wireframe\" alphaTest=\"greaterequal\" alphaRef=\"0.25\"/>"),
                          desc));
  const ParameterDesc& n = desc.parameters[0];
  std::vector<int32_t> ints(3);
  std::memcpy(ints.data(), n.defaultValue.data(), 12);
  // The comma separates values just as a space does, and the element without a value is filled
  // with 0.
  EXPECT_EQ((std::vector<int32_t>{-4, 5, 0}), ints);
  std::vector<float> matrices(32);
  std::memcpy(matrices.data(), desc.parameters[1].defaultValue.data(), 128);
  // Without a default each matrix is the identity. The second one starts at float 16, so 16 + 15
  // is its last diagonal entry, and 16 + 14 lies beside the diagonal.
  EXPECT_EQ(1.0f, matrices[16 + 15]);
  EXPECT_EQ(0.0f, matrices[16 + 14]);

  const PassStates& s = desc.techniques[0].passes[0].states;
  // State names are read in any mix of case, and a blend factor may be given as a number: "5"
  // gives SrcAlpha.
  EXPECT_EQ(CompareFunc::Greater, s.depthFunc);
  EXPECT_EQ(BlendFactor::SrcAlpha, s.srcBlend);
  EXPECT_EQ(BlendFactor::InvSrcAlpha, s.destBlend);
  EXPECT_EQ(BlendOp::Max, s.blendOp);
  EXPECT_EQ(FillMode::Wireframe, s.fillMode);
  // A state the pass doesn't name stays empty, which is different from false. AppliedTo then keeps
  // the base's value, so depthTest is still true below.
  EXPECT_FALSE(s.depthTest.has_value());
  RenderStates applied = s.AppliedTo(RenderStates{});
  EXPECT_TRUE(applied.depthTest);
  EXPECT_EQ(CompareFunc::Greater, applied.depthFunc);

  // The last argument picks the stage: true for fragment, false for vertex. The declarations
  // looked for here are generated from the parameter list; the shader body in the text has none of
  // them.
  std::string fragment = EffectStageSource(desc, desc.techniques[0].passes[0], true);
  EXPECT_NE(std::string::npos, fragment.find("uniform int n[3];"));
  EXPECT_NE(std::string::npos, fragment.find("uniform mat4 w[2];"));
  EXPECT_NE(std::string::npos, fragment.find("out vec4 outColor;"));
  // The alpha test is done by generated shader code: greaterequal with a reference of 0.25 turns
  // into this comparison.
  EXPECT_NE(std::string::npos, fragment.find("outColor.a >= 0.25"));
  std::string vertex = EffectStageSource(desc, desc.techniques[0].passes[0], false);
  // The colour output and the alpha test belong to the fragment stage alone.
  EXPECT_EQ(std::string::npos, vertex.find("outColor"));
}

// ---- on the GL device

class GlEffectTest : public gfxtest::GlTest {
 protected:
  // Draws a quad over the whole target once per pass, provided the effect's matrix is the
  // identity, since the corners are already in clip space. A failed assertion leaves only this
  // helper; the calling test goes on to its pixel checks.
  void DrawQuad(Effect& effect) {
    // The corners are in strip order: top left, top right, bottom left, bottom right. The second
    // pair is the texture coordinate, with v = 0 at the top edge.
    const ScreenQuadVertex quad[4] = {{{-1, 1, 0}, {0, 0}, {0, 0, 1}}, {{1, 1, 0}, {1, 0}, {0, 0, 1}},
                                      {{-1, -1, 0}, {0, 1}, {0, 0, 1}}, {{1, -1, 0}, {1, 1}, {0, 0, 1}}};
    uint32_t passes = 0;
    ASSERT_TRUE(effect.Begin(&passes));
    for (uint32_t p = 0; p < passes; ++p) {
      ASSERT_TRUE(effect.BeginPass(p));
      device->SetVertexLayout(ScreenQuadVertexLayout());
      // 2 is the number of triangles, which a strip makes from four vertices.
      ASSERT_TRUE(device->DrawUser(PrimitiveType::TriangleStrip, 2, quad));
      effect.EndPass();
    }
    effect.End();
  }
};

TEST_F(GlEffectTest, CompileErrorsGiveTheLogWithTheFileLine) {
  // The fragment source starts on line 1 of the file; the fault is on its line 2.
  std::string text = EffectText("", "", "void main() {\n  outColor = undefinedThing;\n}");
  std::unique_ptr<Effect> effect;
  LoadResult result = Effect::CreateFromText(*device, text, "broken", effect);
  EXPECT_EQ(LoadError::CompileFailed, result.error);
  EXPECT_FALSE(effect);
  EXPECT_NE(std::string::npos, result.message.find("undefinedThing")) << result.message;
  EXPECT_NE(std::string::npos, result.message.find("technique \"t\" pass 0")) << result.message;
  EXPECT_NE(std::string::npos, result.message.find("0:2")) << result.message;

  // A missing file has its own error, so callers can tell it from a shader that doesn't compile.
  EXPECT_EQ(LoadError::NotFound, Effect::Load(*device, "tests/platform/gfx/data/none.fx", effect).error);
}

TEST_F(GlEffectTest, TintsAndUnusedParametersOnTheTexturedQuad) {
  std::unique_ptr<Effect> effect;
  LoadResult result = Effect::Load(*device, kExample, effect);
  ASSERT_TRUE(result) << result.message;
  const uint8_t green[4] = {0, 255, 0, 255};
  std::unique_ptr<Texture> texture = device->CreateTexture({1, 1, false}, green);
  effect->SetTexture("MainTexture", texture.get());
  effect->SetMatrix("g_mWorldViewProjection", Mat4::Identity());
  const float offsets[4] = {1, 2, 3, 4};
  EXPECT_TRUE(effect->SetValue("pixelOffsets", offsets, sizeof(offsets)));  // no shader reads it

  struct Case {
    Vec4 tint;
    bool hasTexture;
    // Expected colour as 0xAARRGGBB. The texel is opaque green, so a white tint gives FF00FF00,
    // and a tint alpha of 0.5 gives 0.5 * 255 = 127.5, stored as 0x80. Without the texture the
    // tint alone is drawn, here magenta.
    uint32_t argb;
  } cases[] = {{{1, 1, 1, 1}, true, 0xFF00FF00}, {{1, 1, 1, 0.5f}, true, 0x8000FF00}, {{1, 0, 1, 1}, false, 0xFFFF00FF}};
  for (const Case& c : cases) {
    effect->SetVector("superTint", c.tint);
    effect->SetBool("g_hasTexture", c.hasTexture);
    DrawQuad(*effect);
    // The centre is enough, since texture and tint are the same over the whole quad.
    EXPECT_EQ(c.argb, Read().ArgbAt(kWidth / 2, kHeight / 2));
  }
}

TEST_F(GlEffectTest, AlphaTestDiscardsFailingFragments) {
  std::unique_ptr<Effect> effect;
  ASSERT_TRUE(Effect::Load(*device, kExample, effect));
  ASSERT_TRUE(effect->SetTechnique("cutout"));
  // Left texel alpha 0.25 (discarded), right texel alpha 0.75 (kept).
  const uint8_t texels[8] = {255, 0, 0, 64, 0, 0, 255, 191};
  std::unique_ptr<Texture> texture = device->CreateTexture({2, 1, false}, texels);
  // Point sampling gives each half of the quad exactly one texel's alpha; linear filtering would
  // blend the two across the middle.
  texture->SetSampling(TextureFilter::Point, TextureAddress::Clamp);
  effect->SetTexture("MainTexture", texture.get());
  effect->SetMatrix("g_mWorldViewProjection", Mat4::Identity());
  // A grey that neither texel contains, so a discarded fragment can be recognised by the clear
  // colour left in place.
  device->Clear(kClearTarget, 0xFF444444);
  DrawQuad(*effect);
  Image image = Read();
  // A quarter of the width falls in the left texel, whose alpha of 64 / 255 fails the test, so
  // nothing was written there.
  EXPECT_EQ(0xFF444444u, image.ArgbAt(kWidth / 4, kHeight / 2));
  // The kept texel arrives unchanged: blue, with alpha 191 = 0xBF.
  EXPECT_EQ(0xBF0000FFu, image.ArgbAt(3 * kWidth / 4, kHeight / 2));
}

}  // namespace
