// make_media_meshes: writes the viewer's two meshes as text X files:
//   cell.x   the room, a unit box (x -0.5..0.5, y 0..1, z -0.5..0.5) seen from inside;
//            the viewer stretches it to 12 x 5 x 16, so the texture repeats follow that;
//   crate.x  the payload, a wooden crate 1.0 wide with its base at y = 0.
// Every face has its own four vertices (flat normals, own texture coordinates) and
// every vertex the colour (1, 1, 1, 0): the effect applies the texture where the
// vertex alpha is 0. Materials are opaque (diffuse alpha exactly 1) and name bare
// texture file names, looked up in the media folder.
// Host build tool:   make_media_meshes <out folder>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Vec3 = std::array<float, 3>;

Vec3 Add(Vec3 a, Vec3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(Vec3 a, Vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Vertex {
  Vec3 position;
  Vec3 normal;
  float u, v;
};

struct Material {
  const char* name;
  float specular;  // grey level
  float power;
  const char* texture;
};

// One quad: corner, the edge along u and the edge along v (v grows downwards in
// the image), its normal, how often the texture repeats along each edge, material.
struct Face {
  Vec3 corner, uEdge, vEdge, normal;
  float uRepeat, vRepeat;
  int material;
};

struct Mesh {
  const char* name;
  std::vector<Material> materials;
  std::vector<Face> faces;
};

// Four vertices of a face, wound clockwise as seen from the side its normal faces
// (the front face under Direct3D's default culling).
std::array<Vertex, 4> Corners(const Face& f) {
  std::array<Vertex, 4> q = {{
      {f.corner, f.normal, 0, 0},
      {Add(f.corner, f.uEdge), f.normal, f.uRepeat, 0},
      {Add(Add(f.corner, f.uEdge), f.vEdge), f.normal, f.uRepeat, f.vRepeat},
      {Add(f.corner, f.vEdge), f.normal, 0, f.vRepeat},
  }};
  const Vec3 winding = Cross(Sub(q[1].position, q[0].position), Sub(q[2].position, q[0].position));
  if (Dot(winding, f.normal) < 0) std::swap(q[1], q[3]);
  return q;
}

void Write(FILE* out, const Mesh& mesh) {
  std::vector<Vertex> vertices;
  for (const Face& f : mesh.faces)
    for (const Vertex& v : Corners(f)) vertices.push_back(v);
  const size_t n = vertices.size(), faces = mesh.faces.size();
  auto sep = [](size_t i, size_t count) { return i + 1 < count ? "," : ";"; };

  // Positions or normals, then the faces that index them.
  auto vectorsAndFaces = [&](const char* indent, Vec3 Vertex::*member) {
    std::fprintf(out, "%s%zu;\n", indent, n);
    for (size_t i = 0; i < n; ++i) {
      const Vec3& v = vertices[i].*member;
      std::fprintf(out, "%s%.6f;%.6f;%.6f;%s\n", indent, v[0], v[1], v[2], sep(i, n));
    }
    std::fprintf(out, "%s%zu;\n", indent, faces);
    for (size_t f = 0; f < faces; ++f)
      std::fprintf(out, "%s4;%zu,%zu,%zu,%zu;%s\n", indent, 4 * f, 4 * f + 1, 4 * f + 2, 4 * f + 3,
                   sep(f, faces));
  };

  std::fprintf(out, "xof 0303txt 0032\n\nMesh %s {\n", mesh.name);
  vectorsAndFaces("  ", &Vertex::position);
  std::fprintf(out, "\n  MeshNormals {\n");
  vectorsAndFaces("    ", &Vertex::normal);
  std::fprintf(out, "  }\n\n  MeshTextureCoords {\n    %zu;\n", n);
  for (size_t i = 0; i < n; ++i)
    std::fprintf(out, "    %.6f;%.6f;%s\n", vertices[i].u, vertices[i].v, sep(i, n));
  std::fprintf(out, "  }\n\n  MeshVertexColors {\n    %zu;\n", n);
  for (size_t i = 0; i < n; ++i)
    std::fprintf(out, "    %zu;1.000000;1.000000;1.000000;0.000000;;%s\n", i, sep(i, n));

  std::fprintf(out, "  }\n\n  MeshMaterialList {\n    %zu;\n    %zu;\n    ", mesh.materials.size(),
               faces);
  for (size_t f = 0; f < faces; ++f)
    std::fprintf(out, "%d%s", mesh.faces[f].material, sep(f, faces));
  std::fprintf(out, "\n");
  for (const Material& m : mesh.materials) {
    std::fprintf(out,
                 "\n    Material %s {\n      1.000000;1.000000;1.000000;1.000000;;\n"
                 "      %.6f;\n      %.6f;%.6f;%.6f;;\n      0.000000;0.000000;0.000000;;\n"
                 "      TextureFilename {\n        \"%s\";\n      }\n    }\n",
                 m.name, m.power, m.specular, m.specular, m.specular, m.texture);
  }
  std::fprintf(out, "  }\n}\n");
}

// The room as the viewer stretches it: 12 wide, 5 high, 16 deep (metres). Floor
// and ceiling tiles repeat every 2 m, the wall panels every 4 m; each wall shows
// the whole height of its texture once, skirting at the bottom.
Mesh Room() {
  const float w = 12, d = 16;
  Mesh m{"Cell",
         {{"Floor", 0.22f, 24, "floor.bmp"},
          {"Walls", 0.06f, 8, "wall.bmp"},
          {"Ceiling", 0.02f, 4, "ceiling.bmp"}},
         {}};
  const float h = 0.5f;
  m.faces = {
      {{-h, 0, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, w / 2, d / 2, 0},   // floor
      {{-h, 1, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, w / 2, d / 2, 2},  // ceiling
      {{-h, 1, -h}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}, w / 4, 1, 1},      // wall at -z
      {{h, 1, h}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, w / 4, 1, 1},      // wall at +z
      {{-h, 1, h}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}, d / 4, 1, 1},      // wall at -x
      {{h, 1, -h}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}, d / 4, 1, 1},      // wall at +x
  };
  return m;
}

// A crate 1.0 wide, 0.7 high and 0.8 deep, base at y = 0; each face shows the whole
// board texture once.
Mesh Crate() {
  const float x = 0.5f, y = 0.7f, z = 0.4f;
  Mesh m{"Crate", {{"Boards", 0.3f, 20, "crate.bmp"}}, {}};
  m.faces = {
      {{-x, y, -z}, {2 * x, 0, 0}, {0, -y, 0}, {0, 0, -1}, 1, 1, 0},     // front (-z)
      {{x, y, z}, {-2 * x, 0, 0}, {0, -y, 0}, {0, 0, 1}, 1, 1, 0},       // back (+z)
      {{-x, y, z}, {0, 0, -2 * z}, {0, -y, 0}, {-1, 0, 0}, 1, 1, 0},     // left (-x)
      {{x, y, -z}, {0, 0, 2 * z}, {0, -y, 0}, {1, 0, 0}, 1, 1, 0},       // right (+x)
      {{-x, y, z}, {2 * x, 0, 0}, {0, 0, -2 * z}, {0, 1, 0}, 1, 1, 0},   // top
      {{-x, 0, -z}, {2 * x, 0, 0}, {0, 0, 2 * z}, {0, -1, 0}, 1, 1, 0},  // bottom
  };
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_media_meshes <out folder>\n");
    return 2;
  }
  for (const Mesh& mesh : {Room(), Crate()}) {
    const std::string path =
        std::string(argv[1]) + "/" + (mesh.name == std::string("Cell") ? "cell.x" : "crate.x");
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
      std::perror(path.c_str());
      return 1;
    }
    Write(out, mesh);
    if (std::fclose(out) != 0) return 1;
  }
  return 0;
}
