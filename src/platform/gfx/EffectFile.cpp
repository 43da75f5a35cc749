// The effect file parser and the GLSL each pass's stages are compiled from.

#include "platform/gfx/Effect.h"
#include "platform/sys/TextUtil.h"
#include "platform/sys/XmlParse.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace platform::gfx {
namespace {

// The error text in ParseParameter spells this limit out as 4096, so the two must change together.
constexpr uint32_t kMaxElements = 4096;
// This limit and the two below are tested before the next item is parsed: exactly this many are
// accepted, and one more fails the file.
constexpr size_t kMaxParameters = 1024;
constexpr size_t kMaxTechniques = 256;
constexpr size_t kMaxPasses = 64;

// A parse failure: thrown inside the parser, turned into a LoadResult at its edge.
struct ParseError {
  std::string message;
};

// Doesn't return, so code after a failed check can rely on the check having held. ParseEffect
// catches the exception; a caller outside its try block would let it escape.
[[noreturn]] void Fail(const TiXmlNode* node, const std::string& what) {
  std::string where = node ? "line " + std::to_string(node->Row()) + ": " : std::string();
  throw ParseError{where + what};
}

using sys::EqualsNoCase;
using sys::ToLower;

// The name is pasted unchanged into a GLSL uniform declaration, so it must be a plain identifier.
// The unsigned char casts matter: the ctype functions are undefined for negative values, which
// bytes above 127 have where char is signed.
bool IsIdentifier(std::string_view name) {
  if (name.empty() || name.size() > 256) return false;
  if (!(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Besides the two prefixes, a double underscore is refused anywhere in the name, as GLSL reserves
// it. The qor_ prefix keeps parameters clear of qor_PassMain, which EffectStageSource defines.
// Case is ignored for the prefixes, so GL_x fails too.
bool HasReservedPrefix(std::string_view name) {
  return ToLower(name).rfind("gl_", 0) == 0 || ToLower(name).rfind("qor_", 0) == 0 || name.find("__") != std::string::npos;
}

// The pointer belongs to the element and must not outlive the document. An attribute that is
// present but empty passes.
const char* RequiredAttribute(const TiXmlElement* element, const char* name) {
  const char* value = element->Attribute(name);
  if (!value) Fail(element, std::string("<") + element->Value() + "> needs \"" + name + "\"");
  return value;
}

// The CDATA sections of an element, joined, and the line where the first
// begins. GLSL must come in CDATA: plain XML text has its line breaks folded
// into spaces, which would end a "//" comment or a "#define" only at the end
// of the whole source.
std::string ElementText(const TiXmlElement* element, int* line) {
  std::string text;
  *line = element->Row();
  bool first = true;
  for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    if (const TiXmlText* piece = child->ToText()) {
      std::string_view value = piece->Value();
      if (!piece->CDATA()) {
        // Blanks and line breaks around the sections are layout, not GLSL.
        if (value.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
        Fail(child, std::string("the GLSL in <") + element->Value() + "> must be a CDATA section");
      }
      // Just the first section's line is kept; GLSL from a second section is numbered as if it
      // followed on directly.
      if (first) *line = piece->Row();
      first = false;
      text += value;
    } else if (child->ToElement()) {
      // An XML comment is neither text nor element, so it passes both tests and is ignored.
      Fail(child, std::string("<") + element->Value() + "> holds only text");
    }
  }
  return text;
}

// ---- parameters

bool ParseType(std::string_view text, ParameterType& type) {
  static const std::pair<const char*, ParameterType> kTypes[] = {
      {"float", ParameterType::Float},   {"float2", ParameterType::Float2},     {"float3", ParameterType::Float3},
      {"float4", ParameterType::Float4}, {"float4x4", ParameterType::Float4x4}, {"int", ParameterType::Int},
      {"bool", ParameterType::Bool},     {"texture", ParameterType::Texture}};
  for (const auto& [name, value] : kTypes) {
    if (EqualsNoCase(text, name)) {
      type = value;
      return true;
    }
  }
  return false;
}

// Empty tokens are dropped, so a run of blanks and commas acts as one separator: "1, 2,,3" gives
// three tokens, and an empty text gives none.
std::vector<std::string> SplitValues(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      if (!current.empty()) tokens.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it must be cleared before the next token
      // is gathered.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

// value is written only on success; a failed parse leaves it as it was.
bool ParseBool(std::string_view token, bool& value) {
  std::string t = ToLower(token);
  if (t == "true" || t == "1") {
    value = true;
  } else if (t == "false" || t == "0") {
    value = false;
  } else {
    return false;
  }
  return true;
}

// Needs the type and element count to be set already, as they fix the buffer's size. The buffer
// starts as zeros, matrices get an identity diagonal, then the given values are written from the
// front. A texture ends up with an empty buffer.
void FillDefault(const TiXmlElement* element, ParameterDesc& p) {
  p.defaultValue.assign(p.Bytes(), 0);
  if (p.type == ParameterType::Float4x4) {
    for (uint32_t e = 0; e < p.ElementCount(); ++e) {
      for (int d = 0; d < 4; ++d) {
        float one = 1.0f;
        // Diagonal entries lie 5 floats apart in a 4x4 matrix. For element 1 and d = 2 that is
        // float 16 + 10 = 26, at byte 104.
        std::memcpy(&p.defaultValue[(size_t(e) * 16 + d * 5) * 4], &one, 4);
      }
    }
  }
  const char* text = element->Attribute("default");
  if (!text) return;
  if (p.type == ParameterType::Texture) Fail(element, "a texture has no default");
  std::vector<std::string> tokens = SplitValues(text);
  // This bound keeps the slot writes below inside the buffer. A float2 array of 2 takes up to 4
  // values.
  if (tokens.size() > size_t(p.Components()) * p.ElementCount()) Fail(element, "too many default values for " + p.name);
  for (size_t i = 0; i < tokens.size(); ++i) {
    // A value takes 4 bytes whatever its type, and elements follow without gaps: in a float2
    // array, token 2 lands at byte 8, the x of element 1.
    uint8_t* slot = &p.defaultValue[i * 4];
    if (p.type == ParameterType::Int) {
      int32_t v = 0;
      if (!sys::ParseWholeInt(tokens[i], v)) Fail(element, "bad int \"" + tokens[i] + "\"");
      std::memcpy(slot, &v, 4);
    } else if (p.type == ParameterType::Bool) {
      bool b = false;
      if (!ParseBool(tokens[i], b)) Fail(element, "bad bool \"" + tokens[i] + "\"");
      // Widened to int32 because SendParameter reads bool values through an int32 pointer.
      int32_t v = b ? 1 : 0;
      std::memcpy(slot, &v, 4);
    } else {
      float v = 0;
      if (!sys::ParseWholeFloat(tokens[i], v)) Fail(element, "bad number \"" + tokens[i] + "\"");
      std::memcpy(slot, &v, 4);
    }
  }
}

// text keeps the value as written for every type, while number stays 0 for a string annotation.
Annotation ParseAnnotation(const TiXmlElement* element) {
  Annotation a;
  a.name = RequiredAttribute(element, "name");
  a.text = RequiredAttribute(element, "value");
  const char* type = element->Attribute("type");
  std::string t = type ? ToLower(type) : "string";
  if (t == "string") {
    a.type = AnnotationType::String;
  } else if (t == "float") {
    a.type = AnnotationType::Float;
    if (!sys::ParseWholeFloat(a.text, a.number)) Fail(element, "bad float annotation \"" + a.text + "\"");
  } else if (t == "int") {
    a.type = AnnotationType::Int;
    int32_t v = 0;
    if (!sys::ParseWholeInt(a.text, v)) Fail(element, "bad int annotation \"" + a.text + "\"");
    // An int beyond 2^24 may be rounded by this conversion; text still has its exact digits.
    a.number = static_cast<float>(v);
  } else if (t == "bool") {
    a.type = AnnotationType::Bool;
    bool b = false;
    if (!ParseBool(a.text, b)) Fail(element, "bad bool annotation \"" + a.text + "\"");
    a.number = b ? 1.0f : 0.0f;
  } else {
    Fail(element, "unknown annotation type \"" + t + "\"");
  }
  return a;
}

ParameterDesc ParseParameter(const TiXmlElement* element) {
  ParameterDesc p;
  p.name = RequiredAttribute(element, "name");
  if (!IsIdentifier(p.name) || HasReservedPrefix(p.name)) Fail(element, "bad parameter name \"" + p.name + "\"");
  if (!ParseType(RequiredAttribute(element, "type"), p.type)) {
    // The attribute is known to exist here, since RequiredAttribute has just returned it.
    Fail(element, std::string("unknown type \"") + element->Attribute("type") + "\"");
  }
  // Without a count, elements stays 0 and the GLSL gets a plain uniform; a count of 1 gives an
  // array declared as name[1]. Both hold a single value.
  if (const char* count = element->Attribute("count")) {
    int32_t n = 0;
    if (!sys::ParseWholeInt(count, n, nullptr, 1, int32_t(kMaxElements))) Fail(element, "count must be 1 to 4096");
    if (p.type == ParameterType::Texture) Fail(element, "texture arrays are not supported");
    p.elements = static_cast<uint32_t>(n);
  }
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Value(), "annotation") != 0) Fail(child, std::string("unknown element <") + child->Value() + ">");
    p.annotations.push_back(ParseAnnotation(child));
  }
  FillDefault(element, p);
  return p;
}

// ---- states

template <typename E>
bool ParseEnum(std::string_view text, std::initializer_list<std::pair<const char*, E>> names, int low, int high,
               E& out) {
  for (const auto& [name, value] : names) {
    if (EqualsNoCase(text, name)) {
      out = value;
      return true;
    }
  }
  // No name matched, so a number is tried and cast straight to E. low and high must therefore fit
  // the enumeration, or a number without an enumerator would get through. out stays untouched on
  // failure.
  int32_t number = 0;
  if (sys::ParseWholeInt(text, number, nullptr, low, high)) {
    out = static_cast<E>(number);
    return true;
  }
  return false;
}

// Serves depthFunc and alphaTest. Numbers run from 1 to 8, so an alphaTest of 0 is an error, not a
// way to say off.
bool ParseCompare(std::string_view text, CompareFunc& out) {
  return ParseEnum<CompareFunc>(text,
                                {{"never", CompareFunc::Never}, {"less", CompareFunc::Less},
                                 {"equal", CompareFunc::Equal}, {"lessequal", CompareFunc::LessEqual},
                                 {"greater", CompareFunc::Greater}, {"notequal", CompareFunc::NotEqual},
                                 {"greaterequal", CompareFunc::GreaterEqual}, {"always", CompareFunc::Always}},
                                1, 8, out);
}

bool ParseBlend(std::string_view text, BlendFactor& out) {
  return ParseEnum<BlendFactor>(
      text,
      {{"zero", BlendFactor::Zero}, {"one", BlendFactor::One}, {"srccolor", BlendFactor::SrcColor},
       {"invsrccolor", BlendFactor::InvSrcColor}, {"srcalpha", BlendFactor::SrcAlpha},
       {"invsrcalpha", BlendFactor::InvSrcAlpha}, {"destalpha", BlendFactor::DestAlpha},
       {"invdestalpha", BlendFactor::InvDestAlpha}, {"destcolor", BlendFactor::DestColor},
       {"invdestcolor", BlendFactor::InvDestColor}, {"srcalphasat", BlendFactor::SrcAlphaSat}},
      1, 11, out);
}

// name must come in lower case, as ParseStates passes it, or no branch matches.
void ParseStateAttribute(const TiXmlElement* element, const std::string& name, const std::string& value,
                         PassStates& s) {
  // Throws on a bad value, so the assignment after each call runs only with a value that parsed.
  auto need = [&](bool ok) {
    if (!ok) Fail(element, "bad value \"" + value + "\" for " + name);
  };
  bool flag = false;
  if (name == "depthtest") {
    need(ParseBool(value, flag));
    s.depthTest = flag;
  } else if (name == "depthwrite") {
    need(ParseBool(value, flag));
    s.depthWrite = flag;
  } else if (name == "blend") {
    need(ParseBool(value, flag));
    s.alphaBlend = flag;
  } else if (name == "depthfunc") {
    CompareFunc f{};
    need(ParseCompare(value, f));
    s.depthFunc = f;
  } else if (name == "cull") {
    CullMode m{};
    need(ParseEnum<CullMode>(value, {{"none", CullMode::None}, {"cw", CullMode::Clockwise},
                                     {"ccw", CullMode::CounterClockwise}}, 1, 3, m));
    s.cullMode = m;
  } else if (name == "fill") {
    FillMode m{};
    need(ParseEnum<FillMode>(value, {{"point", FillMode::Point}, {"wireframe", FillMode::Wireframe},
                                     {"solid", FillMode::Solid}}, 1, 3, m));
    s.fillMode = m;
  } else if (name == "srcblend" || name == "destblend") {
    BlendFactor f{};
    need(ParseBlend(value, f));
    (name == "srcblend" ? s.srcBlend : s.destBlend) = f;
  } else if (name == "blendop") {
    BlendOp op{};
    need(ParseEnum<BlendOp>(value, {{"add", BlendOp::Add}, {"subtract", BlendOp::Subtract},
                                    {"revsubtract", BlendOp::RevSubtract}, {"min", BlendOp::Min},
                                    {"max", BlendOp::Max}}, 1, 5, op));
    s.blendOp = op;
  } else if (name == "alphatest") {
    // Off is held as unset, the same as not naming the state. The value "always" is stored
    // instead, and EffectStageSource leaves the test out for it as well.
    if (EqualsNoCase(value, "false") || EqualsNoCase(value, "none")) {
      s.alphaTest.reset();
    } else {
      CompareFunc f{};
      need(ParseCompare(value, f));
      s.alphaTest = f;
    }
  } else if (name == "alpharef") {
    float ref = 0;
    need(sys::ParseWholeFloat(value, ref, nullptr, 0.0f, 1.0f));
    // Has no effect without an alphaTest; with one and no alphaRef, the test compares against 0.
    s.alphaRef = ref;
  } else {
    Fail(element, "unknown render state \"" + name + "\"");
  }
}

PassStates ParseStates(const TiXmlElement* element) {
  PassStates states;
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    // XML treats cull and Cull as different attributes, so both can stand in one element; once
    // lowered here, the later one wins.
    ParseStateAttribute(element, ToLower(a->Name()), a->Value(), states);
  }
  return states;
}

// ---- techniques

struct SharedShader {
  std::string source;
  int line = 1;
};
using SharedShaders = std::map<std::string, SharedShader>;  // key: stage + ":" + name

void ParseStage(const TiXmlElement* element, const char* stage, const SharedShaders& shared, std::string& source,
                int& line) {
  // A non-empty source means an earlier element of this pass filled it. The blank check at the end
  // makes that sign reliable.
  if (!source.empty()) Fail(element, std::string("a pass has one <") + stage + ">");
  if (const char* name = element->Attribute("shader")) {
    auto found = shared.find(std::string(stage) + ":" + name);
    // The lookup happens while the file is being read, so a shared shader must stand before the
    // technique that names it.
    if (found == shared.end()) Fail(element, std::string("no ") + stage + " shader \"" + name + "\"");
    source = found->second.source;
    // The line goes along with the source, so compiler logs point at the shared shader's text
    // rather than at the pass.
    line = found->second.line;
  } else {
    source = ElementText(element, &line);
  }
  // Covers shared sources too: ParseShared accepts a blank one, and the failure then appears at
  // the pass that uses it.
  if (source.find_first_not_of(" \t\r\n") == std::string::npos) Fail(element, std::string("empty <") + stage + ">");
}

PassDesc ParsePass(const TiXmlElement* element, const SharedShaders& shared) {
  PassDesc pass;
  // The name is optional and repeats aren't checked, as Effect addresses passes by index.
  if (const char* name = element->Attribute("name")) pass.name = name;
  bool haveStates = false;
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    std::string tag = child->Value();
    if (tag == "state") {
      if (haveStates) Fail(child, "a pass has one <state>");
      pass.states = ParseStates(child);
      haveStates = true;
    } else if (tag == "vertex") {
      ParseStage(child, "vertex", shared, pass.vertexSource, pass.vertexLine);
    } else if (tag == "fragment") {
      ParseStage(child, "fragment", shared, pass.fragmentSource, pass.fragmentLine);
    } else {
      Fail(child, "unknown element <" + tag + "> in a pass");
    }
  }
  // ParseStage refuses blank sources, so an empty one here means that its element is missing.
  if (pass.vertexSource.empty() || pass.fragmentSource.empty()) Fail(element, "a pass needs <vertex> and <fragment>");
  return pass;
}

TechniqueDesc ParseTechnique(const TiXmlElement* element, const SharedShaders& shared) {
  TechniqueDesc technique;
  technique.name = RequiredAttribute(element, "name");
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Value(), "pass") != 0) Fail(child, std::string("unknown element <") + child->Value() + "> in a technique");
    if (technique.passes.size() >= kMaxPasses) Fail(child, "too many passes");
    technique.passes.push_back(ParsePass(child, shared));
  }
  // With this check, PassCount is at least 1 for an effect made from a parsed file.
  if (technique.passes.empty()) Fail(element, "technique \"" + technique.name + "\" has no pass");
  return technique;
}

void ParseShared(const TiXmlElement* element, SharedShaders& shared) {
  std::string name = RequiredAttribute(element, "name");
  std::string stage = ToLower(RequiredAttribute(element, "stage"));
  // ParsePass looks shaders up under these two stage words alone, so a shader stored under another
  // could not be found.
  if (stage != "vertex" && stage != "fragment") Fail(element, "stage must be vertex or fragment");
  SharedShader shader;
  shader.source = ElementText(element, &shader.line);
  // The stage is part of the key, so a vertex and a fragment shader may share a name: vertex:main
  // and fragment:main are two entries. emplace doesn't overwrite, and its second is false for a
  // repeat.
  if (!shared.emplace(stage + ":" + name, std::move(shader)).second) Fail(element, "shader \"" + name + "\" given twice");
}

// Walks the children in file order. Parameters and code may follow the techniques that use them,
// since the GLSL is put together later from the finished description. After a failure out is left
// half filled for ParseEffect to clear.
void ParseEffectElement(const TiXmlElement* root, EffectDesc& out) {
  SharedShaders shared;
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    std::string tag = e->Value();
    if (tag == "parameter") {
      if (out.parameters.size() >= kMaxParameters) Fail(e, "too many parameters");
      ParameterDesc p = ParseParameter(e);
      // A repeat would declare the same uniform twice, and its second slot could not be reached by
      // name.
      if (out.FindParameter(p.name)) Fail(e, "parameter \"" + p.name + "\" given twice");
      out.parameters.push_back(std::move(p));
    } else if (tag == "code") {
      int line = 1;
      std::string code = ElementText(e, &line);
      // Several code elements are joined, and codeLine stays with the first. The test works
      // because the line break added below makes out.code non-empty from the first element on.
      if (out.code.empty()) out.codeLine = line;
      out.code += code;
      // Ends a trailing // comment or #define, which would otherwise swallow the start of the next
      // block.
      out.code += "\n";
    } else if (tag == "shader") {
      ParseShared(e, shared);
    } else if (tag == "technique") {
      if (out.techniques.size() >= kMaxTechniques) Fail(e, "too many techniques");
      TechniqueDesc t = ParseTechnique(e, shared);
      // SetTechnique stops at the first match, so a second technique of the same name could not be
      // selected.
      for (const TechniqueDesc& other : out.techniques) {
        if (other.name == t.name) Fail(e, "technique \"" + t.name + "\" given twice");
      }
      out.techniques.push_back(std::move(t));
    } else {
      Fail(e, "unknown element <" + tag + ">");
    }
  }
  // An Effect starts on technique 0, which must therefore exist; Create makes the same check for
  // descriptions built by hand.
  if (out.techniques.empty()) Fail(root, "an effect needs a technique");
}

// ---- GLSL

const char* GlslType(ParameterType type) {
  switch (type) {
    case ParameterType::Float: return "float";
    case ParameterType::Float2: return "vec2";
    case ParameterType::Float3: return "vec3";
    case ParameterType::Float4: return "vec4";
    case ParameterType::Float4x4: return "mat4";
    case ParameterType::Int: return "int";
    case ParameterType::Bool: return "bool";
    case ParameterType::Texture: return "sampler2D";
  }
  return "float";
}

// Nine significant digits are enough to get the same float back: 0.1f prints as 0.100000001.
std::string GlslFloat(float value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.9g", value);
  std::string s = text;
  // Makes the text a floating-point literal: 1 becomes 1.0, while 0.5 and 1e-05 already are one.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// The condition under which a fragment survives the alpha test.
std::string AlphaCondition(CompareFunc func, float ref) {
  std::string r = GlslFloat(ref);
  switch (func) {
    case CompareFunc::Never: return "false";
    case CompareFunc::Less: return "outColor.a < " + r;
    case CompareFunc::Equal: return "outColor.a == " + r;
    case CompareFunc::LessEqual: return "outColor.a <= " + r;
    case CompareFunc::Greater: return "outColor.a > " + r;
    case CompareFunc::NotEqual: return "outColor.a != " + r;
    case CompareFunc::GreaterEqual: return "outColor.a >= " + r;
    case CompareFunc::Always: break;
  }
  return "true";
}

}  // namespace

// Bytes(), and through it the buffer sizes and copy lengths in Effect, rests on these numbers. A
// new type needs an entry here as well as in ParseType, GlslType and SendParameter.
uint32_t ParameterDesc::Components() const {
  switch (type) {
    case ParameterType::Float:
    case ParameterType::Int:
    case ParameterType::Bool: return 1;
    case ParameterType::Float2: return 2;
    case ParameterType::Float3: return 3;
    case ParameterType::Float4: return 4;
    case ParameterType::Float4x4: return 16;
    case ParameterType::Texture: return 0;
  }
  return 0;
}

// The parser doesn't refuse repeated annotation names; the first one wins. The pointer goes stale
// if the list changes.
const Annotation* ParameterDesc::FindAnnotation(std::string_view annotation) const {
  for (const Annotation& a : annotations) {
    if (a.name == annotation) return &a;
  }
  return nullptr;
}

// Scans in file order. The pointer refers into the vector, so adding a parameter may invalidate
// it.
const ParameterDesc* EffectDesc::FindParameter(std::string_view name) const {
  for (const ParameterDesc& p : parameters) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Changes and returns its own copy. alphaTest and alphaRef aren't applied here: EffectStageSource
// compiles them into the fragment shader.
RenderStates PassStates::AppliedTo(RenderStates s) const {
  if (depthTest) s.depthTest = *depthTest;
  if (depthWrite) s.depthWrite = *depthWrite;
  if (depthFunc) s.depthFunc = *depthFunc;
  if (cullMode) s.cullMode = *cullMode;
  if (fillMode) s.fillMode = *fillMode;
  if (alphaBlend) s.alphaBlend = *alphaBlend;
  if (srcBlend) s.srcBlend = *srcBlend;
  if (destBlend) s.destBlend = *destBlend;
  if (blendOp) s.blendOp = *blendOp;
  return s;
}

LoadResult ParseEffect(std::string_view text, EffectDesc& out) {
  // Cleared first, so the early failures below also leave out empty.
  out = EffectDesc{};
  TiXmlDocument document;
  if (sys::XmlParse parse = sys::ParseXmlText(document, text, TIXML_ENCODING_UTF8); !parse) {
    return LoadResult::Failure(LoadError::Corrupt, "effect: " + parse.reason);
  }
  const TiXmlElement* root = document.RootElement();
  if (!root || std::strcmp(root->Value(), "effect") != 0) {
    return LoadResult::Failure(LoadError::Corrupt, "effect: the root element is not <effect>");
  }
  // Only ParseError becomes a result; other exceptions, such as a failed allocation, go on to the
  // caller.
  try {
    ParseEffectElement(root, out);
  } catch (const ParseError& error) {
    // The throw can come halfway through the file, so what was gathered until then is dropped.
    out = EffectDesc{};
    return LoadResult::Failure(LoadError::Corrupt, "effect: " + error.message);
  }
  return LoadResult::Success();
}

// Puts the parts in the order GLSL needs, names declared before use: uniforms first, so the shared
// code can use them, then the pass's own source, which can use both.
std::string EffectStageSource(const EffectDesc& desc, const PassDesc& pass, bool fragment) {
  std::string glsl = "#version 330 core\n";
  for (const ParameterDesc& p : desc.parameters) {
    glsl += "uniform ";
    glsl += GlslType(p.type);
    glsl += ' ';
    glsl += p.name;
    if (p.elements > 0) {
      glsl += '[';
      glsl += std::to_string(p.elements);
      glsl += ']';
    }
    glsl += ";\n";
  }
  // The vertex stage gets the same shared code without this declaration, so code that relies on it
  // would not compile there.
  if (fragment) glsl += "out vec4 outColor;\n";
  // The #line directive makes compiler logs count in lines of the effect file rather than of this
  // string.
  if (!desc.code.empty()) glsl += "#line " + std::to_string(desc.codeLine) + "\n" + desc.code + "\n";
  // Always lets every fragment through, so the source stays unwrapped, as it does without a test.
  bool alphaTest = fragment && pass.states.alphaTest && *pass.states.alphaTest != CompareFunc::Always;
  // Renames the pass's main so that a generated main can call it and test outColor afterwards; an
  // early return in the pass's main then doesn't skip the test. Placed after the shared code and
  // before #line, it changes neither that code nor the line numbers.
  if (alphaTest) glsl += "#define main qor_PassMain\n";
  glsl += "#line " + std::to_string(fragment ? pass.fragmentLine : pass.vertexLine) + "\n";
  glsl += fragment ? pass.fragmentSource : pass.vertexSource;
  // The #undef below must start a line of its own and must not fall into a trailing // comment,
  // even if the source lacks a final line break.
  glsl += "\n";
  if (alphaTest) {
    // The #undef keeps the generated main from being renamed as well. For greater and 0.5 the test
    // reads if (!(outColor.a > 0.5)) discard;
    glsl += "#undef main\nvoid main() {\n  qor_PassMain();\n  if (!(";
    glsl += AlphaCondition(*pass.states.alphaTest, pass.states.alphaRef);
    glsl += ")) discard;\n}\n";
  }
  return glsl;
}

}  // namespace platform::gfx
