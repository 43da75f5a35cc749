<?xml version="1.0" encoding="utf-8"?>
<!-- The glow chain's passes, drawn with the screen quad: "downsample"
     shrinks its source to a quarter of its width and height (a 4 x 4 box;
     reading the scene it keeps only the bright parts, so that bright
     surfaces glow and dim ones don't), "hblur" and "vblur" blur across and
     down, "combine" adds the glow over the scene (its alpha, blurFactor,
     leaves a trace of the last frame for motion blur) and "combineInv" does
     the same fading to the inverted picture by t.

     The tap offsets are written in pixels (the *Pixels parameters); the
     program converts them to texels of the viewport into the parameters that
     name them in a "ConvertPixelsToTexels" annotation, after start-up and
     after every reset. The shaders scale those by the viewport's size over
     the source texture's size, so a tap always steps whole source texels. -->
<effect>
  <parameter name="g_mWorld" type="float4x4"/>
  <parameter name="viewport_inv_width" type="float" default="0.0015625"/>
  <parameter name="viewport_inv_height" type="float" default="0.00208333"/>
  <parameter name="MainTexture" type="texture"/>
  <parameter name="g_backBuffer" type="texture"/>
  <parameter name="blurFactor" type="float" default="1"/>
  <parameter name="t" type="float" default="0"/>
  <parameter name="glowStrength" type="float" default="1.6"/>
  <!-- A scene colour glows by how its brightest channel lies between these. -->
  <parameter name="brightLow" type="float" default="0.3"/>
  <parameter name="brightHigh" type="float" default="0.8"/>

  <parameter name="downsamplePixels" type="float2" count="4" default="-1 -1  1 -1  -1 1  1 1"/>
  <parameter name="downsampleTexels" type="float2" count="4">
    <annotation name="ConvertPixelsToTexels" type="string" value="downsamplePixels"/>
  </parameter>
  <parameter name="hblurPixels" type="float2" count="4" default="1 0  2 0  3 0  4 0"/>
  <parameter name="hblurTexels" type="float2" count="4">
    <annotation name="ConvertPixelsToTexels" type="string" value="hblurPixels"/>
  </parameter>
  <parameter name="vblurPixels" type="float2" count="4" default="0 1  0 2  0 3  0 4"/>
  <parameter name="vblurTexels" type="float2" count="4">
    <annotation name="ConvertPixelsToTexels" type="string" value="vblurPixels"/>
  </parameter>
  <!-- centre tap, then each pair of taps at the offsets above (a Gaussian of two texels) -->
  <parameter name="blurWeights" type="float" count="5" default="0.2 0.176 0.121 0.065 0.027"/>

  <code><![CDATA[
// A converted texel offset (viewport texels) in texels of the source.
vec2 SourceStep(vec2 viewportTexels) {
  vec2 viewportSize = 1.0 / max(vec2(viewport_inv_width, viewport_inv_height), vec2(1e-6));
  return viewportTexels * viewportSize / vec2(textureSize(MainTexture, 0));
}

vec4 Blur(vec2 uv, vec2 offsets[4]) {
  vec4 sum = texture(MainTexture, uv) * blurWeights[0];
  float total = blurWeights[0];
  for (int i = 0; i < 4; ++i) {
    vec2 delta = SourceStep(offsets[i]);
    sum += (texture(MainTexture, uv + delta) + texture(MainTexture, uv - delta)) * blurWeights[i + 1];
    total += 2.0 * blurWeights[i + 1];
  }
  return sum / total;
}

// The scene is the viewport's size; the chain's targets are a quarter of it or less.
bool ReadsTheScene() {
  vec2 viewportSize = 1.0 / max(vec2(viewport_inv_width, viewport_inv_height), vec2(1e-6));
  return float(textureSize(MainTexture, 0).x) * 2.0 > viewportSize.x;
}

vec4 BrightPart(vec4 colour) {
  float brightest = max(colour.r, max(colour.g, colour.b));
  return colour * smoothstep(brightLow, brightHigh, brightest);
}

vec3 Combined(vec2 uv) {
  return texture(g_backBuffer, uv).rgb + texture(MainTexture, uv).rgb * glowStrength;
}
]]></code>

  <shader name="vsQuad" stage="vertex"><![CDATA[
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 vUv;
void main() {
  gl_Position = vec4(inPosition, 1.0) * g_mWorld;
  vUv = inTexCoord0;
}
]]></shader>

  <technique name="downsample">
    <pass name="p0">
      <state depthTest="false" depthWrite="false" cull="none" blend="false"/>
      <vertex shader="vsQuad"/>
      <fragment><![CDATA[
in vec2 vUv;
void main() {
  // Four bilinear taps, each the mean of 2 x 2 texels: a 4 x 4 box.
  vec4 sum = vec4(0.0);
  bool fromScene = ReadsTheScene();
  for (int i = 0; i < 4; ++i) {
    vec4 tap = texture(MainTexture, vUv + SourceStep(downsampleTexels[i]));
    sum += fromScene ? BrightPart(tap) : tap;
  }
  outColor = sum * 0.25;
}
]]></fragment>
    </pass>
  </technique>

  <technique name="hblur">
    <pass name="p0">
      <state depthTest="false" depthWrite="false" cull="none" blend="false"/>
      <vertex shader="vsQuad"/>
      <fragment><![CDATA[
in vec2 vUv;
void main() { outColor = Blur(vUv, hblurTexels); }
]]></fragment>
    </pass>
  </technique>

  <technique name="vblur">
    <pass name="p0">
      <state depthTest="false" depthWrite="false" cull="none" blend="false"/>
      <vertex shader="vsQuad"/>
      <fragment><![CDATA[
in vec2 vUv;
void main() { outColor = Blur(vUv, vblurTexels); }
]]></fragment>
    </pass>
  </technique>

  <technique name="combine">
    <pass name="p0">
      <state depthTest="false" depthWrite="false" cull="none" blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex shader="vsQuad"/>
      <fragment><![CDATA[
in vec2 vUv;
void main() { outColor = vec4(Combined(vUv), clamp(blurFactor, 0.0, 1.0)); }
]]></fragment>
    </pass>
  </technique>

  <technique name="combineInv">
    <pass name="p0">
      <state depthTest="false" depthWrite="false" cull="none" blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex shader="vsQuad"/>
      <fragment><![CDATA[
in vec2 vUv;
void main() {
  vec3 colour = clamp(Combined(vUv), 0.0, 1.0);
  outColor = vec4(mix(colour, vec3(1.0) - colour, clamp(t, 0.0, 1.0)), clamp(blurFactor, 0.0, 1.0));
}
]]></fragment>
    </pass>
  </technique>
</effect>
