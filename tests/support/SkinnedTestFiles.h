#pragma once

// Small skinned .x files for the tests of the skinned reader and meshes.

#include <string>

namespace skintest {

// Two top-level frames. "Root" holds frame "Arm" (one up), which holds
// "Hand" (one further up), and the mesh "Skinned": one triangle facing -z,
// no normals, no materials, weighted to "Arm" and to "Ghost", a bone that
// names no frame. "Hand" holds "Late", a triangle weighted to "Hand" alone.
// "Loose" holds "Plain", a triangle with a normal and without skin. The set
// "Wave" turns "Arm" a quarter about +y and lifts it to y = 2 over two
// seconds. Every mesh lies in the plane z = 0 but "Plain", at z = 1.
inline const std::string kThreeMeshes = R"(xof 0303txt 0032

AnimTicksPerSecond {
 4800;
}

Frame Root {
 FrameTransformMatrix {
  1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;
 }
 Frame Arm {
  FrameTransformMatrix {
   1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,1.000000,0.000000,1.000000;;
  }
  Frame Hand {
   FrameTransformMatrix {
    1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,1.000000,0.000000,1.000000;;
   }
   Mesh Late {
    3;
    0.000000;2.000000;0.000000;,
    0.000000;3.000000;0.000000;,
    1.000000;2.000000;0.000000;;
    1;
    3;0,1,2;;
    SkinWeights {
     "Hand";
     3;
     0,
     1,
     2;
     1.000000,
     1.000000,
     1.000000;
     1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,-2.000000,0.000000,1.000000;;
    }
   }
  }
 }
 Mesh Skinned {
  3;
  0.000000;0.000000;0.000000;,
  0.000000;1.000000;0.000000;,
  1.000000;0.000000;0.000000;;
  1;
  3;0,1,2;;
  XSkinMeshHeader {
   2;
   2;
   2;
  }
  SkinWeights {
   "Arm";
   3;
   0,
   1,
   2;
   1.000000,
   0.500000,
   1.000000;
   1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,-1.000000,0.000000,1.000000;;
  }
  SkinWeights {
   "Ghost";
   1;
   1;
   0.500000;
   1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;
  }
 }
}

Frame Loose {
 FrameTransformMatrix {
  1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000;;
 }
 Mesh Plain {
  3;
  0.000000;0.000000;1.000000;,
  0.000000;1.000000;1.000000;,
  1.000000;0.000000;1.000000;;
  1;
  3;0,1,2;;
  MeshNormals {
   1;
   0.000000;0.000000;-1.000000;;
   1;
   3;0,0,0;;
  }
 }
}

AnimationSet Wave {
 Animation {
  {Arm}
  AnimationKey {
   0;
   2;
   0;4;1.000000,0.000000,0.000000,0.000000;;,
   9600;4;0.707107,0.000000,-0.707107,0.000000;;;
  }
  AnimationKey {
   2;
   2;
   0;3;0.000000,1.000000,0.000000;;,
   9600;3;0.000000,2.000000,0.000000;;;
  }
 }
}
)";

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A bone weight naming a vertex far beyond the mesh (the importer writes there).
inline const std::string kWeightBeyondTheMesh =
    Replaced(kThreeMeshes, "   0,\n   1,\n   2;\n   1.000000,", "   0,\n   1,\n   70000000;\n   1.000000,");
// A key list that claims a hundred million keys.
inline const std::string kAbsurdKeyCount = Replaced(kThreeMeshes, "   0;\n   2;\n   0;4;", "   0;\n   99999999;\n   0;4;");
// The head of a file and nothing else: no frames.
inline const std::string kNoFrames = "xof 0303txt 0032\nAnimTicksPerSecond {\n 4800;\n}\n";

}  // namespace skintest
