<?xml version="1.0"?>
<!-- A small effect: the screen quad, textured and tinted, in two techniques. -->
<effect>
  <parameter name="g_mWorldViewProjection" type="float4x4"/>
  <parameter name="superTint" type="float4" default="1 1 1 1">
    <annotation name="UIName" type="string" value="Tint"/>
  </parameter>
  <parameter name="MainTexture" type="texture"/>
  <parameter name="g_hasTexture" type="bool" default="true"/>
  <parameter name="pixelOffsets" type="float2" count="2" default="2 -1  4 8"/>
  <parameter name="texelOffsets" type="float2" count="2">
    <annotation name="ConvertPixelsToTexels" type="string" value="pixelOffsets"/>
  </parameter>

  <code><![CDATA[
vec4 Tinted(vec4 colour) { return colour * superTint; }
]]></code>

  <shader name="vsQuad" stage="vertex"><![CDATA[
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 vUv;
void main() {
  gl_Position = vec4(inPosition, 1.0) * g_mWorldViewProjection;
  vUv = inTexCoord0;
}
]]></shader>

  <technique name="simple">
    <pass name="textured">
      <state depthTest="false" depthWrite="false" cull="none" blend="false"/>
      <vertex shader="vsQuad"/>
      <fragment><![CDATA[
in vec2 vUv;
void main() {
  vec4 colour = g_hasTexture ? texture(MainTexture, vUv) : vec4(1.0);
  outColor = Tinted(colour);
}
]]></fragment>
    </pass>
  </technique>

  <technique name="cutout">
    <pass name="tested">
      <state depthTest="false" cull="none" alphaTest="greater" alphaRef="0.5"/>
      <vertex shader="vsQuad"/>
      <fragment><![CDATA[
in vec2 vUv;
void main() { outColor = Tinted(texture(MainTexture, vUv)); }
]]></fragment>
    </pass>
  </technique>
</effect>
