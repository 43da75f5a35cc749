<?xml version="1.0" encoding="utf-8"?>
<!-- A red and cyan stereo picture of MainTexture over the screen quad (in
     clip space, so it takes no matrices): the red channel is read a little
     to the left, green and blue a little to the right. -->
<effect>
  <parameter name="MainTexture" type="texture"/>
  <parameter name="g_hasTexture" type="bool" default="false"/>
  <!-- eye separation as a fraction of the picture's width -->
  <parameter name="separation" type="float" default="0.006"/>

  <technique name="simple">
    <pass name="p0">
      <state depthTest="false" depthWrite="false" cull="none" blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex><![CDATA[
in vec3 inPosition;
in vec2 inTexCoord0;
out vec2 vUv;
void main() {
  gl_Position = vec4(inPosition.xy, 0.0, 1.0);
  vUv = inTexCoord0;
}
]]></vertex>
      <fragment><![CDATA[
in vec2 vUv;
void main() {
  if (!g_hasTexture) { outColor = vec4(0.0); return; }
  vec2 shift = vec2(separation, 0.0);
  vec4 left = texture(MainTexture, vUv - shift);
  vec4 right = texture(MainTexture, vUv + shift);
  float red = dot(left.rgb, vec3(0.299, 0.587, 0.114));
  outColor = vec4(red, right.g, right.b, max(left.a, right.a));
}
]]></fragment>
    </pass>
  </technique>
</effect>
