<?xml version="1.0" encoding="utf-8"?>
<!-- Slow molten colour bands that drift over a mesh with time, lit like
     the default effect. The bands follow the surface's world position. -->
<effect>
  <parameter name="g_LightDir" type="float3" default="1 1 1"/>
  <parameter name="g_LightDiffuse" type="float4" default="1 1 1 1"/>
  <parameter name="g_LightAmbient" type="float4" default="1 1 1 1"/>
  <parameter name="g_fTime" type="float"/>
  <parameter name="g_mWorld" type="float4x4"/>
  <parameter name="g_mWorldViewProjection" type="float4x4"/>
  <parameter name="g_MaterialDiffuseColor" type="float4" default="1 1 1 1"/>
  <!-- colours of the cool and the hot wax -->
  <parameter name="coolColour" type="float4" default="0.35 0.05 0.45 1"/>
  <parameter name="hotColour" type="float4" default="1 0.55 0.1 1"/>
  <parameter name="flowSpeed" type="float" default="0.35"/>

  <technique name="simple">
    <pass name="p0">
      <state blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex><![CDATA[
in vec3 inPosition;
in vec3 inNormal;
out vec3 vWorld;
out vec3 vNormal;
void main() {
  gl_Position = vec4(inPosition, 1.0) * g_mWorldViewProjection;
  vWorld = (vec4(inPosition, 1.0) * g_mWorld).xyz;
  vNormal = (vec4(inNormal, 0.0) * g_mWorld).xyz;
}
]]></vertex>
      <fragment><![CDATA[
in vec3 vWorld;
in vec3 vNormal;
void main() {
  float t = g_fTime * flowSpeed;
  float blobs = sin(vWorld.y * 1.7 - t * 2.0 + sin(vWorld.x * 1.3 + t) * 1.5)
              + sin(vWorld.z * 1.1 + t * 1.3 + cos(vWorld.y * 0.9 - t) * 1.2);
  float heat = smoothstep(-0.6, 0.8, blobs * 0.5);
  vec3 wax = mix(coolColour.rgb, hotColour.rgb, heat);
  float lambert = max(dot(normalize(vNormal), normalize(g_LightDir)), 0.0);
  vec3 light = g_LightAmbient.rgb * 0.45 + g_LightDiffuse.rgb * (0.55 * lambert);
  // Hot wax glows a little by itself.
  vec3 colour = wax * g_MaterialDiffuseColor.rgb * (light + heat * 0.35);
  outColor = vec4(colour, g_MaterialDiffuseColor.a);
}
]]></fragment>
    </pass>
  </technique>
</effect>
