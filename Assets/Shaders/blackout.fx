<?xml version="1.0" encoding="utf-8"?>
<!-- Draws an object as a black silhouette; superTint's alpha fades it. -->
<effect>
  <parameter name="g_mWorldViewProjection" type="float4x4"/>
  <parameter name="superTint" type="float4" default="1 1 1 1"/>
  <parameter name="g_MaterialDiffuseColor" type="float4" default="1 1 1 1"/>

  <technique name="simple">
    <pass name="p0">
      <state blend="true" srcBlend="srcalpha" destBlend="invsrcalpha"/>
      <vertex><![CDATA[
in vec3 inPosition;
void main() { gl_Position = vec4(inPosition, 1.0) * g_mWorldViewProjection; }
]]></vertex>
      <fragment><![CDATA[
void main() { outColor = vec4(0.0, 0.0, 0.0, g_MaterialDiffuseColor.a); }
]]></fragment>
    </pass>
  </technique>
</effect>
