/*
 * Turns a parsed effect description into shader programs and draws with them. Load reads the text
 * and hands it to CreateFromText, which parses it and hands the description to Create, where each
 * pass gets a program of its own. Setters write into m_values and stamp the value with a new
 * version; BeginPass and CommitChanges compare those stamps with what the pass's program last got
 * and send the differences. Drawing runs Begin, BeginPass, End, and the technique can't change in
 * between. The device may go away first, so code that touches it asks LiveDevice.
 */
#include "platform/gfx/Effect.h"

#include "platform/sys/AssetPath.h"

#include <algorithm>
#include <cstring>

namespace platform::gfx {
namespace {

// Float4x4 counts too: its values are plain floats, so WriteFloats and GetFloat treat it like the
// vectors.
bool IsFloatType(ParameterType type) {
  return type == ParameterType::Float || type == ParameterType::Float2 || type == ParameterType::Float3 ||
         type == ParameterType::Float4 || type == ParameterType::Float4x4;
}

// Scalar Float passes as well, so SetVector on a float parameter writes x and drops the rest.
bool IsVectorType(ParameterType type) { return IsFloatType(type) && type != ParameterType::Float4x4; }

}  // namespace

LoadResult Effect::Load(Device& device, std::string_view assetName, std::unique_ptr<Effect>& out) {
  out.reset();
  std::string text;
  if (LoadResult read = ReadAssetBytes(assetName, text, sys::kMaxTextAssetBytes); !read) return read;
  LoadResult result = CreateFromText(device, text, std::string(assetName), out);
  // Failures from parsing or creation get the asset name in front; a read failure has returned
  // above as it came.
  if (!result) result.message = std::string(assetName) + ": " + result.message;
  return result;
}

LoadResult Effect::CreateFromText(Device& device, std::string_view text, const std::string& name,
                                  std::unique_ptr<Effect>& out) {
  out.reset();
  EffectDesc desc;
  LoadResult result = ParseEffect(text, desc);
  if (!result) return result;
  return Create(device, desc, name, out);
}

LoadResult Effect::Create(Device& device, const EffectDesc& desc, const std::string& name,
                          std::unique_ptr<Effect>& out) {
  out.reset();
  if (desc.techniques.empty()) return LoadResult::Failure(LoadError::InvalidArgument, "effect without techniques");
  // The constructor registers the effect as a texture observer. If a pass fails to compile below,
  // the early return destroys this effect, its destructor unregisters it, and out stays null.
  std::unique_ptr<Effect> effect(new Effect(device.SharedLink(), desc, name));
  for (const TechniqueDesc& technique : desc.techniques) {
    std::vector<CompiledPass>& passes = effect->m_passes.emplace_back();
    for (size_t i = 0; i < technique.passes.size(); ++i) {
      const PassDesc& pass = technique.passes[i];
      std::string where = "technique \"" + technique.name + "\" pass " + std::to_string(i);
      std::string log;
      std::unique_ptr<ShaderProgram> program =
          device.CreateShaderProgram(name + ":" + technique.name + ":" + std::to_string(i),
                                     EffectStageSource(desc, pass, false), EffectStageSource(desc, pass, true), &log);
      if (!program) return LoadResult::Failure(LoadError::CompileFailed, where + ": " + log);
      // Sent versions start at 0 and values at version 1, so the pass's first BeginPass sends the
      // defaults too.
      passes.push_back({std::move(program), std::vector<uint64_t>(desc.parameters.size(), 0)});
    }
  }
  out = std::move(effect);
  return LoadResult::Success();
}

Effect::Effect(std::shared_ptr<DeviceLink> link, EffectDesc desc, std::string name)
    : m_link(std::move(link)), m_desc(std::move(desc)), m_name(std::move(name)) {
  m_values.resize(m_desc.parameters.size());
  // m_desc.parameters, m_values and a pass's sentVersions share one numbering, which m_index maps
  // names to. None of them may be reordered or resized alone.
  for (uint32_t i = 0; i < m_desc.parameters.size(); ++i) {
    m_index.emplace(m_desc.parameters[i].name, i);
    // The default must be Bytes() long, as FillDefault makes it: setters and SendParameter work
    // out offsets from the type and count, and the buffer isn't resized later.
    m_values[i].bytes = m_desc.parameters[i].defaultValue;
  }
  if (Device* device = LiveDevice()) device->AddTextureObserver(this);
}

Effect::~Effect() {
  if (Device* device = LiveDevice()) {
    // End comes first, so an effect destroyed between Begin and End still gives the device its
    // saved states back.
    if (m_begun) End();
    device->RemoveTextureObserver(this);
  }
}

Device* Effect::LiveDevice() const { return m_link->device; }

// Drops the pointer before it can dangle. The new version makes the next BeginPass or
// CommitChanges send the null texture. Several parameters may hold the same texture, so the loop
// goes on after a hit.
void Effect::OnTextureDestroyed(const Texture& texture) {
  for (Value& value : m_values) {
    if (value.texture == &texture) {
      value.texture = nullptr;
      value.version = m_nextVersion++;
    }
  }
}

// ---- techniques

bool Effect::SetTechnique(std::string_view name) {
  // m_pass and the pass count given out by Begin belong to the current technique; a switch before
  // End would make them index another pass list.
  if (m_begun) return false;
  for (uint32_t i = 0; i < m_desc.techniques.size(); ++i) {
    if (m_desc.techniques[i].name == name) {
      m_technique = i;
      return true;
    }
  }
  return false;
}

// ---- parameters

const ParameterDesc* Effect::Parameter(uint32_t index) const {
  return index < m_desc.parameters.size() ? &m_desc.parameters[index] : nullptr;
}

const ParameterDesc* Effect::Parameter(std::string_view name) const {
  int index = ParameterIndex(name);
  return index < 0 ? nullptr : &m_desc.parameters[static_cast<size_t>(index)];
}

int Effect::ParameterIndex(std::string_view name) const {
  // The map's std::less<> allows a search by string_view without building a string. The match is
  // case-sensitive.
  auto found = m_index.find(name);
  return found == m_index.end() ? -1 : static_cast<int>(found->second);
}

const Annotation* Effect::FindAnnotation(std::string_view parameter, std::string_view annotation) const {
  const ParameterDesc* p = Parameter(parameter);
  return p ? p->FindAnnotation(annotation) : nullptr;
}

// Sets *desc only when the name is known, so callers must test the returned pointer before using
// desc.
Effect::Value* Effect::FindValue(std::string_view name, const ParameterDesc** desc) {
  int index = ParameterIndex(name);
  if (index < 0) return nullptr;
  *desc = &m_desc.parameters[static_cast<size_t>(index)];
  return &m_values[static_cast<size_t>(index)];
}

const Effect::Value* Effect::FindValue(std::string_view name, const ParameterDesc** desc) const {
  return const_cast<Effect*>(this)->FindValue(name, desc);
}

bool Effect::SetValue(std::string_view name, const void* data, uint32_t bytes) {
  const ParameterDesc* desc = nullptr;
  Value* value = FindValue(name, &desc);
  if (!value || !data || bytes == 0 || desc->type == ParameterType::Texture) return false;
  // A short write changes the front and keeps the tail: 8 bytes into a float4 replace x and y and
  // leave z and w. Surplus bytes are ignored.
  std::memcpy(value->bytes.data(), data, std::min<size_t>(bytes, value->bytes.size()));
  // The counter is shared by the parameters and only grows, so comparing stamps for equality is
  // enough to spot a change. Writing the same bytes again counts as a change.
  value->version = m_nextVersion++;
  return true;
}

bool Effect::GetValue(std::string_view name, void* data, uint32_t bytes) const {
  const ParameterDesc* desc = nullptr;
  const Value* value = FindValue(name, &desc);
  if (!value || !data || desc->type == ParameterType::Texture) return false;
  std::memcpy(data, value->bytes.data(), std::min<size_t>(bytes, value->bytes.size()));
  return true;
}

// Copies, for each element below `elements`, the parameter's components from
// values (stride floats apart) into the parameter.
bool Effect::WriteFloats(std::string_view name, const float* values, uint32_t floatCount, uint32_t stride,
                         uint32_t elements) {
  const ParameterDesc* desc = nullptr;
  Value* value = FindValue(name, &desc);
  if (!value || !values || !IsFloatType(desc->type)) return false;
  uint32_t components = desc->Components();
  uint32_t n = std::min(elements, desc->ElementCount());
  auto* dst = reinterpret_cast<float*>(value->bytes.data());
  for (uint32_t e = 0; e < n; ++e) {
    // dst is tightly packed while the source may have gaps. From Vec4s into a float2 array,
    // element 1 is read at float 4 and written at float 2, 8 bytes long. A lone float into a
    // float4 sets x and leaves the rest.
    std::memcpy(dst + size_t(e) * components, values + size_t(e) * stride, std::min(components, floatCount) * 4);
  }
  value->version = m_nextVersion++;
  return true;
}

bool Effect::SetFloat(std::string_view name, float v) {
  const ParameterDesc* desc = Parameter(name);
  if (!desc) return false;
  // The cast cuts toward zero: 2.9 is stored as 2. Bool has its own branch because this cast would
  // turn 0.5 into 0, and so into false.
  if (desc->type == ParameterType::Int) return SetInt(name, static_cast<int32_t>(v));
  if (desc->type == ParameterType::Bool) return SetBool(name, v != 0.0f);
  return WriteFloats(name, &v, 1, 1, 1);
}

bool Effect::SetInt(std::string_view name, int32_t v) {
  const ParameterDesc* desc = Parameter(name);
  if (!desc) return false;
  if (IsFloatType(desc->type)) {
    float f = static_cast<float>(v);
    return WriteFloats(name, &f, 1, 1, 1);
  }
  // Bool is held as an int32 of 0 or 1, so 5 becomes 1. A texture parameter falls through to
  // SetValue, which refuses it.
  if (desc->type == ParameterType::Bool) v = v != 0 ? 1 : 0;
  return SetValue(name, &v, 4);
}

bool Effect::SetBool(std::string_view name, bool v) { return SetInt(name, v ? 1 : 0); }

bool Effect::SetVector(std::string_view name, const math::Vec4& v) {
  const ParameterDesc* desc = Parameter(name);
  if (!desc || !IsVectorType(desc->type)) return false;
  return WriteFloats(name, &v[0], 4, 4, 1);
}

bool Effect::SetMatrix(std::string_view name, const math::Mat4& m) { return SetMatrixArray(name, &m, 1); }

bool Effect::SetFloatArray(std::string_view name, const float* values, uint32_t count) {
  const ParameterDesc* desc = Parameter(name);
  if (!desc || !IsFloatType(desc->type) || !values || count == 0) return false;
  uint32_t components = desc->Components();
  // Sequential floats: whole elements first, then what remains of the last.
  uint32_t whole = std::min(count / components, desc->ElementCount());
  // With a float2 array of 4 and count 5, whole is 2 and rest is 1: two elements are written here,
  // then element 2 gets its x below and keeps its y. Input beyond a full array is ignored.
  if (whole > 0 && !WriteFloats(name, values, components, components, whole)) return false;
  uint32_t rest = count - whole * components;
  if (rest > 0 && whole < desc->ElementCount()) {
    Value& value = m_values[static_cast<size_t>(ParameterIndex(name))];
    std::memcpy(value.bytes.data() + size_t(whole) * components * 4, values + size_t(whole) * components,
                std::min(rest, components) * 4);
    value.version = m_nextVersion++;
  }
  return true;
}

bool Effect::SetVectorArray(std::string_view name, const math::Vec4* values, uint32_t count) {
  const ParameterDesc* desc = Parameter(name);
  if (!desc || !IsVectorType(desc->type) || !values || count == 0) return false;
  // The stride stays 4 floats whatever the parameter's width, so a float3 array takes xyz from
  // each Vec4 and skips w.
  return WriteFloats(name, &values[0][0], 4, 4, count);
}

bool Effect::SetMatrixArray(std::string_view name, const math::Mat4* values, uint32_t count) {
  const ParameterDesc* desc = Parameter(name);
  if (!desc || desc->type != ParameterType::Float4x4 || !values || count == 0) return false;
  // The stride of 16 floats below reaches the next matrix only if Mat4 has no padding.
  static_assert(sizeof(math::Mat4) == 64);
  return WriteFloats(name, values->Data(), 16, 16, count);
}

bool Effect::SetTexture(std::string_view name, const Texture* texture) {
  const ParameterDesc* desc = nullptr;
  Value* value = FindValue(name, &desc);
  if (!value || desc->type != ParameterType::Texture) return false;
  // A texture without a device is stored as null, and the call still succeeds.
  if (texture && !texture->HasDevice()) texture = nullptr;
  value->texture = texture;
  value->version = m_nextVersion++;
  return true;
}

bool Effect::GetFloat(std::string_view name, float& v) const {
  const ParameterDesc* desc = nullptr;
  const Value* value = FindValue(name, &desc);
  if (!value || desc->type == ParameterType::Texture) return false;
  if (IsFloatType(desc->type)) {
    std::memcpy(&v, value->bytes.data(), 4);
  } else {
    // Int and bool are held as int32, so the bits must be read as an integer and then converted.
    int32_t i = 0;
    std::memcpy(&i, value->bytes.data(), 4);
    v = static_cast<float>(i);
  }
  return true;
}

bool Effect::GetInt(std::string_view name, int32_t& v) const {
  float f = 0;
  const ParameterDesc* desc = Parameter(name);
  if (!desc || desc->type == ParameterType::Texture) return false;
  // Read raw rather than through GetFloat, because a float can't hold large ints exactly: 16777217
  // would come back as 16777216.
  if (!IsFloatType(desc->type)) return GetValue(name, &v, 4);
  if (!GetFloat(name, f)) return false;
  v = static_cast<int32_t>(f);
  return true;
}

bool Effect::GetBool(std::string_view name, bool& v) const {
  float f = 0;
  if (!GetFloat(name, f)) return false;
  v = f != 0.0f;
  return true;
}

bool Effect::GetVector(std::string_view name, math::Vec4& v) const {
  const ParameterDesc* desc = nullptr;
  const Value* value = FindValue(name, &desc);
  if (!value || !IsVectorType(desc->type)) return false;
  // Components the parameter lacks read as 0: a float2 of (3, 4) gives (3, 4, 0, 0).
  v = math::Vec4(0.0f);
  std::memcpy(&v[0], value->bytes.data(), desc->Components() * 4);
  return true;
}

bool Effect::GetMatrix(std::string_view name, math::Mat4& m) const {
  const ParameterDesc* desc = nullptr;
  const Value* value = FindValue(name, &desc);
  if (!value || desc->type != ParameterType::Float4x4) return false;
  std::memcpy(&m(0, 0), value->bytes.data(), 64);
  return true;
}

const Texture* Effect::GetTexture(std::string_view name) const {
  const ParameterDesc* desc = nullptr;
  const Value* value = FindValue(name, &desc);
  // Null can mean an unknown name, a parameter of another type or a texture parameter with nothing
  // set.
  return value ? value->texture : nullptr;
}

// ---- drawing

ShaderProgram* Effect::PassProgram(uint32_t technique, uint32_t pass) const {
  if (technique >= m_passes.size() || pass >= m_passes[technique].size()) return nullptr;
  return m_passes[technique][pass].program.get();
}

bool Effect::Begin(uint32_t* passes, uint32_t flags) {
  Device* device = LiveDevice();
  if (!device || m_begun) return false;
  m_begun = true;
  ++m_beginCount;
  m_saveState = (flags & kEffectDoNotSaveState) == 0;
  m_savedStates = device->GetRenderStates();
  m_pass = -1;
  if (passes) *passes = PassCount();
  return true;
}

bool Effect::BeginPass(uint32_t pass) {
  Device* device = LiveDevice();
  if (!device || !m_begun || pass >= PassCount()) return false;
  if (m_pass >= 0) EndPass();
  const PassDesc& desc = m_desc.techniques[m_technique].passes[pass];
  CompiledPass& compiled = m_passes[m_technique][pass];
  // States the pass doesn't name come from the device as it is now, so what pass 0 set carries
  // over into pass 1.
  device->SetRenderStates(desc.states.AppliedTo(device->GetRenderStates()));
  device->SetShaderProgram(compiled.program.get());
  SendChanged(compiled);
  m_pass = static_cast<int>(pass);
  return true;
}

bool Effect::CommitChanges() {
  if (!LiveDevice() || !m_begun || m_pass < 0) return false;
  SendChanged(m_passes[m_technique][static_cast<size_t>(m_pass)]);
  return true;
}

// Just marks that no pass is open. The program and render states stay on the device until the next
// BeginPass or End.
void Effect::EndPass() { m_pass = -1; }

void Effect::End() {
  if (!m_begun) return;
  EndPass();
  // Cleared before the device check, so the effect doesn't stay begun when the device has gone.
  m_begun = false;
  Device* device = LiveDevice();
  if (!device) return;
  if (m_saveState) device->SetRenderStates(m_savedStates);
  device->SetShaderProgram(nullptr);
}

// Versions are kept per pass because each pass has its own program. A value set five times before
// BeginPass is sent once.
void Effect::SendChanged(CompiledPass& pass) {
  for (uint32_t i = 0; i < m_values.size(); ++i) {
    if (pass.sentVersions[i] == m_values[i].version) continue;
    SendParameter(*pass.program, i);
    pass.sentVersions[i] = m_values[i].version;
  }
}

// A parameter the program doesn't use is skipped: its value waits here.
void Effect::SendParameter(ShaderProgram& program, uint32_t index) {
  const ParameterDesc& desc = m_desc.parameters[index];
  const Value& value = m_values[index];
  // SendChanged records the version even after this return, so a skipped parameter isn't tried
  // again until its value changes.
  if (!program.HasUniform(desc.name)) return;
  uint32_t n = desc.ElementCount();
  const auto* floats = reinterpret_cast<const float*>(value.bytes.data());
  switch (desc.type) {
    case ParameterType::Float: program.SetFloatArray(desc.name, floats, n); break;
    case ParameterType::Float2:
    case ParameterType::Float3:
    case ParameterType::Float4: {
      // Widens the packed elements to Vec4 with zeros: float2 values (1, 2) and (3, 4) go out as
      // (1, 2, 0, 0) and (3, 4, 0, 0).
      std::vector<math::Vec4> vectors(n, math::Vec4(0.0f));
      for (uint32_t e = 0; e < n; ++e) std::memcpy(&vectors[e][0], floats + e * desc.Components(), desc.Components() * 4);
      program.SetVec4Array(desc.name, vectors.data(), n);
      break;
    }
    case ParameterType::Float4x4: {
      std::vector<math::Mat4> matrices(n);
      for (uint32_t e = 0; e < n; ++e) std::memcpy(&matrices[e](0, 0), floats + e * 16, 64);
      program.SetMat4Array(desc.name, matrices.data(), n);
      break;
    }
    case ParameterType::Int:
    case ParameterType::Bool:
      program.SetIntArray(desc.name, reinterpret_cast<const int32_t*>(value.bytes.data()), n);
      break;
    case ParameterType::Texture: program.SetTexture(desc.name, value.texture); break;
  }
}

}  // namespace platform::gfx
