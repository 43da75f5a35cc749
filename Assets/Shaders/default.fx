<?xml version="1.0" encoding="utf-8"?>
<!-- The general effect: lit, textured and tinted meshes and sprites
     ("simple"), the terrain with the previous frame's glow fed back
     ("simpleNoTint"), and the two full-screen passes of the particle trails
     ("halfClear" fades the trail image, "drawQuad" adds it over the scene). -->
<effect>
  <!-- shared draw parameters -->
  <parameter name="g_LightDir" type="float3" default="1 1 1"/>
  <parameter name="g_LightDiffuse" type="float4" default="1 1 1 1"/>
  <parameter name="g_LightAmbient" type="float4" default="1 1 1 1"/>
  <parameter name="g_fTime" type="float"/>
  <parameter name="g_mWorld" type="float4x4"/>
  <parameter name="g_mWorldViewProjection" type="float4x4"/>
  <parameter name="viewport_width" type="float" default="640"/>
  <parameter name="viewport_height" type="float" default="480"/>

  <!-- per draw -->
  <parameter name="g_MaterialDiffuseColor" type="float4" default="1 1 1 1"/>
  <parameter name="g_MaterialAmbientColor" type="float4" default="1 1 1 1"/>
  <parameter name="superTint" type="float4" default="1 1 1 1"/>
  <!-- How far a surface ignores the lighting: 0 fully lit, 1 or more flat. -->
  <parameter name="lighthack" type="float" default="1"/>
  <parameter name="MainTexture" type="texture"/>
  <parameter name="g_hasTexture" type="bool" default="false"/>

  <!-- glow feedback into the terrain -->
  <parameter name="lastframe" type="texture"/>
  <parameter name="frameRatio" type="float" default="1"/>
  <parameter name="texRatio" type="float" default="0.2"/>

  <!-- particle trails -->
  <parameter name="halfClearValue" type="float" default="0.2"/>
  <parameter name="g_backBuffer" type="texture"/>

  <code><![CDATA[
// The surface colour before lighting: the texture (when there is one)
// times the material colour.
vec4 SurfaceColour(vec2 uv) {
  vec4 texel = g_hasTexture ? texture(MainTexture, uv) : vec4(1.0);
  return texel * g_MaterialDiffuseColor;
}

// Diffuse light from g_LightDir (the direction toward the light) plus the
// ambient part; lighthack blends toward flat, unlit colour.
vec3 Shade(vec3 worldNormal) {
  vec3 n = normalize(worldNormal);
  float lambert = max(dot(n, normalize(g_LightDir)), 0.0);
  vec3 lit = g_LightAmbient.rgb * 0.35 + g_LightDiffuse.rgb * (0.65 * lambert);
  return mix(lit, vec3(1.0), clamp(lighthack, 0.0, 1.0));
}
]]></code>

  <shader name="vsMesh" stage="vertex"><![CDATA[
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
out vec2 vUv;
out vec3 vNormal;
void main() {
  gl_Position = vec4(inPosition, 1.0) * g_mWorldViewProjection;
  vNormal = (vec4(inNormal, 0.0) * g_mWorld).xyz;
  vUv = inTexCoord0;
}
]]></shader>

  <!-- The screen quad is already in clip space. -->
  <shader name="vsScreen" stage="vertex"><![CDATA[
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 vUv;
void main() {
  gl_Position = vec4(inPosition.xy, 0.0, 1.0);
  vUv = inTexCoord0;
}
]]></shader>

  <technique name="simple">
    <pass name="p0">
      <state blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex shader="vsMesh"/>
      <fragment><![CDATA[
in vec2 vUv;
in vec3 vNormal;
void main() {
  // The material colour already carries the object's tint (superTint is
  // that same tint, so it is not applied again).
  vec4 surface = SurfaceColour(vUv);
  outColor = vec4(surface.rgb * Shade(vNormal), surface.a);
}
]]></fragment>
    </pass>
  </technique>

  <technique name="simpleNoTint">
    <pass name="p0">
      <state blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex shader="vsMesh"/>
      <fragment><![CDATA[
in vec2 vUv;
in vec3 vNormal;
void main() {
  // The texture's own colours, without the material's tint; its alpha
  // still fades the surface.
  vec4 texel = g_hasTexture ? texture(MainTexture, vUv) : vec4(1.0);
  // Window y runs downward like texture v (upper-left origin).
  vec2 screenUv = gl_FragCoord.xy / max(vec2(viewport_width, viewport_height), vec2(1.0));
  vec3 feedback = texture(lastframe, screenUv).rgb;
  outColor = vec4(texel.rgb * Shade(vNormal) * frameRatio + feedback * texRatio, texel.a * g_MaterialDiffuseColor.a);
}
]]></fragment>
    </pass>
  </technique>

  <!-- Darkens the trail image a little every frame, so trails fade out. -->
  <technique name="halfClear">
    <pass name="p0">
      <state depthTest="false" depthWrite="false" cull="none" blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex shader="vsScreen"/>
      <fragment><![CDATA[
in vec2 vUv;
void main() { outColor = vec4(0.0, 0.0, 0.0, clamp(halfClearValue, 0.0, 1.0)); }
]]></fragment>
    </pass>
  </technique>

  <!-- Adds the trail image (MainTexture) over the scene it is drawn into. -->
  <technique name="drawQuad">
    <pass name="p0">
      <state depthTest="false" depthWrite="false" cull="none" blend="true" srcBlend="one" destBlend="one"/>
      <vertex shader="vsScreen"/>
      <fragment><![CDATA[
in vec2 vUv;
void main() { outColor = vec4(texture(MainTexture, vUv).rgb, 1.0); }
]]></fragment>
    </pass>
  </technique>
</effect>
