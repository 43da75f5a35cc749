<?xml version="1.0" encoding="utf-8"?>
<!-- Instanced batches: up to 50 copies of a mesh in one draw. Each copy's
     vertices carry its copy number in TEXCOORD 1, which picks its world
     matrix from g_InstanceMatrix and its colour from g_InstanceColor.
     g_mWorldViewProjection holds the camera's view-projection. "lit" shades
     the copies (decorations, fountains, vizier particles); "unlit" draws
     them flat and faint by particle_opacity (the particle trails). -->
<effect>
  <parameter name="g_LightDir" type="float3" default="1 1 1"/>
  <parameter name="g_mWorldViewProjection" type="float4x4"/>
  <parameter name="viewport_width" type="float" default="640"/>
  <parameter name="viewport_height" type="float" default="480"/>
  <parameter name="particle_opacity" type="float" default="0.07"/>
  <parameter name="g_InstanceMatrix" type="float4x4" count="50"/>
  <parameter name="g_InstanceColor" type="float4" count="50"/>

  <shader name="vsInstance" stage="vertex"><![CDATA[
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
in float inTexCoord1;
out vec4 vColour;
out vec3 vNormal;
void main() {
  int copy = clamp(int(inTexCoord1 + 0.5), 0, 49);
  mat4 world = g_InstanceMatrix[copy];
  gl_Position = vec4(inPosition, 1.0) * world * g_mWorldViewProjection;
  vNormal = (vec4(inNormal, 0.0) * world).xyz;
  vColour = g_InstanceColor[copy];
}
]]></shader>

  <technique name="lit">
    <pass name="p0">
      <state blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex shader="vsInstance"/>
      <fragment><![CDATA[
in vec4 vColour;
in vec3 vNormal;
void main() {
  float lambert = max(dot(normalize(vNormal), normalize(g_LightDir)), 0.0);
  outColor = vec4(vColour.rgb * (0.4 + 0.6 * lambert), vColour.a);
}
]]></fragment>
    </pass>
  </technique>

  <technique name="unlit">
    <pass name="p0">
      <state blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex shader="vsInstance"/>
      <fragment><![CDATA[
in vec4 vColour;
in vec3 vNormal;
void main() { outColor = vec4(vColour.rgb, vColour.a * particle_opacity); }
]]></fragment>
    </pass>
  </technique>
</effect>
