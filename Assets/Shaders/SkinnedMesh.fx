<?xml version="1.0" encoding="utf-8"?>
<!-- Indexed palette skinning for the animated characters. Each vertex names
     up to four bones (BLENDINDICES, whole numbers 0..25) with up to three
     weights (BLENDWEIGHT); the last bone takes what the others leave, so a
     vertex of one bone needs no weight at all. CurNumBones is the number of
     weights used (bones per vertex minus one). The palette
     mWorldMatrixArray already holds offset x bone x view, so positions come
     out in view space and mViewProj is the projection alone. The light
     (g_LightDir, toward the light in world space) is turned into view space
     by g_mView; the side away from it keeps the ambient colour and part of
     the diffuse one, so that no side goes black. -->
<effect>
  <parameter name="g_LightDir" type="float3" default="1 1 1"/>
  <parameter name="g_mView" type="float4x4"/>
  <parameter name="g_LightDiffuse" type="float4" default="1 1 1 1"/>
  <parameter name="g_mWorld" type="float4x4"/>
  <parameter name="g_mWorldViewProjection" type="float4x4"/>

  <parameter name="mWorldMatrixArray" type="float4x4" count="26"/>
  <parameter name="mViewProj" type="float4x4"/>
  <parameter name="g_ViewVector" type="float3" default="0 0 1"/>
  <parameter name="CurNumBones" type="int" default="0"/>
  <parameter name="g_MaterialDiffuseColor" type="float4" default="1 1 1 1"/>
  <parameter name="g_MaterialAmbientColor" type="float4" default="0.25 0.25 0.25 1"/>
  <parameter name="MainTexture" type="texture"/>
  <parameter name="g_hasTexture" type="bool" default="false"/>

  <technique name="simple">
    <pass name="p0">
      <state blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex><![CDATA[
in vec3 inPosition;
in vec4 inBlendWeight;
in vec4 inBlendIndices;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec3 vNormal;
out vec2 vUv;
void main() {
  int weights = clamp(CurNumBones, 0, 3);
  vec3 position = vec3(0.0);
  vec3 normal = vec3(0.0);
  float used = 0.0;
  for (int i = 0; i < 4; ++i) {
    int bone = clamp(int(inBlendIndices[i] + 0.5), 0, 25);
    float w = i < weights ? inBlendWeight[i] : 1.0 - used;
    position += (vec4(inPosition, 1.0) * mWorldMatrixArray[bone]).xyz * w;
    normal += (vec4(inNormal, 0.0) * mWorldMatrixArray[bone]).xyz * w;
    if (i == weights) break;
    used += w;
  }
  gl_Position = vec4(position, 1.0) * mViewProj;
  vNormal = normal;  // in view space
  vUv = inTexCoord0;
}
]]></vertex>
      <fragment><![CDATA[
in vec3 vNormal;
in vec2 vUv;
void main() {
  vec3 lightView = normalize((vec4(g_LightDir, 0.0) * g_mView).xyz);
  float lambert = max(dot(normalize(vNormal), lightView), 0.0);
  vec4 texel = g_hasTexture ? texture(MainTexture, vUv) : vec4(1.0);
  vec3 colour = g_MaterialAmbientColor.rgb + g_MaterialDiffuseColor.rgb * g_LightDiffuse.rgb * (0.4 + 0.6 * lambert);
  outColor = vec4(texel.rgb * colour, texel.a * g_MaterialDiffuseColor.a);
}
]]></fragment>
    </pass>
  </technique>
</effect>
