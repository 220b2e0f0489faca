#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/asset.h"

namespace engine {

// Triangle geometry shared by renderers and mesh colliders. Triangles are index triples into the
// vertex list, wound clockwise when seen from their front, as everywhere in this left-handed world.
class Mesh final : public Asset {
public:
    Mesh() = default;
    explicit Mesh(std::string name) { SetName(std::move(name)); }
    const char* KindName() const override { return "Mesh"; }

    const std::vector<Vector3>& Vertices() const { return vertices_; }
    void SetVertices(std::vector<Vector3> vertices);
    const std::vector<int>& Triangles() const { return triangles_; }
    // Indices must be in range and come in threes; a bad list is refused (logged) and the mesh
    // keeps its old triangles.
    void SetTriangles(std::vector<int> triangles);
    int VertexCount() const { return static_cast<int>(vertices_.size()); }
    int TriangleCount() const { return static_cast<int>(triangles_.size() / 3); }

    // The box around every vertex, kept up to date by the setters.
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    void Clear();

    // Raised by every change, so that colliders built from this mesh know to rebuild.
    std::uint64_t Version() const { return version_; }

    // A closed box centred on the origin with outward-facing triangles (12 triangles, 8 vertices).
    static std::unique_ptr<Mesh> CreateBox(const Vector3& size, std::string name = "Box");
    // A flat grid in the XZ plane centred on the origin, facing up: `cellsX` by `cellsZ` cells of
    // `cellSize` metres; heights, when given, lift each vertex (row-major, (cellsX+1)*(cellsZ+1)).
    static std::unique_ptr<Mesh> CreateGrid(int cellsX, int cellsZ, float cellSize,
                                            std::string name = "Grid",
                                            const std::vector<float>& heights = {});

private:
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    Bounds bounds_;
    std::uint64_t version_ = 1;
};

}  // namespace engine
