/*
 * Builds triangle meshes from asset data, from lists given in code or as made boxes and grids, and
 * keeps their bounds and version in step with the geometry. The loader takes a box, a grid or raw
 * lists, in that order of precedence, and hands the result to the same setters that code uses.
 * Vertices must be set before triangles, because SetTriangles checks indices against the current
 * vertex count.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <optional>

#include "engine/core/debug.h"
#include "engine/scene/asset_kind.h"

namespace engine {

namespace {

// {"type": "Mesh", "vertices": [[x, y, z], ...], "triangles": [i, j, k, ...]}, or a made shape:
// {"type": "Mesh", "box": [sx, sy, sz]}, {"type": "Mesh", "grid": {"cellsX": 4, "cellsZ": 4,
// "cellSize": 1, "heights": [...]}}.
struct MeshGrid {
    int cellsX = 1;
    int cellsZ = 1;
    float cellSize = 1.0f;
    std::vector<float> heights;
};

struct MeshData {
    // box and grid are optional so that Finish can tell a shape that was given from one left out;
    // box wins if both are present.
    std::optional<Vector3> box;
    std::optional<MeshGrid> grid;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
};

// Copies the geometry over instead of replacing the mesh, so the object being loaded keeps its
// identity; the setters bring bounds and version along.
void TakeShape(Mesh& mesh, const Mesh& made) {
    mesh.SetVertices(made.Vertices());
    mesh.SetTriangles(made.Triangles());
}

}  // namespace

VEXA_RECORD(MeshGrid) {
    type.Field("cellsX", &MeshGrid::cellsX)
        .Doc("", "cells along X")
        .Field("cellsZ", &MeshGrid::cellsZ)
        .Doc("", "cells along Z")
        .Field("cellSize", &MeshGrid::cellSize)
        .Doc("m", "size of a cell")
        .Field("heights", &MeshGrid::heights)
        .Doc("m", "height of each grid point, row by row");
}

VEXA_ASSET_DATA(Mesh, MeshData, "meshes") {
    type.Field("box", &MeshData::box)
        .Field("grid", &MeshData::grid)
        .Field("vertices", &MeshData::vertices)
        .Field("triangles", &MeshData::triangles)
        .Finish([](Mesh& mesh, MeshData& data, LoadContext& context) {
            if (data.box) {
                TakeShape(mesh, *Mesh::CreateBox(*data.box, mesh.Name()));
                return;
            }
            if (data.grid) {
                const MeshGrid& g = *data.grid;
                // The upper limit keeps the int arithmetic in CreateGrid in range: 4096 by 4096
                // cells need 100,663,296 indices.
                if (g.cellsX < 1 || g.cellsX > 4096 || g.cellsZ < 1 || g.cellsZ > 4096)
                    context.FailAt("grid", "cellsX and cellsZ must be from 1 to 4096");
                TakeShape(mesh, *Mesh::CreateGrid(g.cellsX, g.cellsZ, g.cellSize, mesh.Name(),
                                                  g.heights));
                return;
            }
            // The lists are checked here first so that a bad one is reported against its field in
            // the data; SetTriangles would just log and refuse it.
            const int count = static_cast<int>(data.vertices.size());
            for (int index : data.triangles) {
                if (index < 0 || index >= count)
                    context.FailAt("triangles", "index " + std::to_string(index) +
                                                    " is out of the vertex range");
            }
            if (data.triangles.size() % 3 != 0)
                context.FailAt("triangles", "the count must be a multiple of 3");
            mesh.SetVertices(std::move(data.vertices));
            mesh.SetTriangles(std::move(data.triangles));
        });
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    // Triangles that point past the new end would poison every consumer; drop them.
    for (int index : triangles_) {
        // Going from 8 to 4 vertices clears the whole list if an index is 4 or more. Negative
        // indices can't be here, as SetTriangles refuses them.
        if (index >= VertexCount()) {
            triangles_.clear();
            break;
        }
    }
    RecalculateBounds();
}

void Mesh::SetTriangles(std::vector<int> triangles) {
    // Both checks finish before anything is assigned, so a refused list changes neither the
    // triangles nor the version.
    if (triangles.size() % 3 != 0) {
        Debug::LogError(
            Format("Mesh '{0}': the triangle list must hold a multiple of 3 indices.", Name()),
            this);
        return;
    }
    for (int index : triangles) {
        if (index < 0 || index >= VertexCount()) {
            Debug::LogError(
                Format("Mesh '{0}': triangle index {1} is out of the vertex range.", Name(), index),
                this);
            return;
        }
    }
    triangles_ = std::move(triangles);
    ++version_;
}

void Mesh::RecalculateBounds() {
    // The version goes up before the empty case returns, so emptying a mesh counts as a change as
    // well.
    ++version_;
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    Vector3 min = vertices_.front(), max = vertices_.front();
    for (const Vector3& v : vertices_) {
        min = Vector3::Min(min, v);
        max = Vector3::Max(max, v);
    }
    bounds_.SetMinMax(min, max);
}

void Mesh::Clear() {
    vertices_.clear();
    triangles_.clear();
    RecalculateBounds();
}

std::unique_ptr<Mesh> Mesh::CreateBox(const Vector3& size, std::string name) {
    auto mesh = std::make_unique<Mesh>(std::move(name));
    // Half the size on either side of the origin: a size of {1, 2, 3} puts the corner at {0.5, 1,
    // 1.5} and its mirror images.
    const Vector3 e = size * 0.5f;
    mesh->SetVertices({{-e.x, -e.y, -e.z},
                       {e.x, -e.y, -e.z},
                       {e.x, e.y, -e.z},
                       {-e.x, e.y, -e.z},
                       {-e.x, -e.y, e.z},
                       {e.x, -e.y, e.z},
                       {e.x, e.y, e.z},
                       {-e.x, e.y, e.z}});
    // Each face as two triangles, clockwise when looked at from outside the box.
    mesh->SetTriangles({
        0, 3, 2, 0, 2, 1,  // back (-z)
        4, 5, 6, 4, 6, 7,  // front (+z)
        0, 4, 7, 0, 7, 3,  // left (-x)
        1, 2, 6, 1, 6, 5,  // right (+x)
        3, 7, 6, 3, 6, 2,  // top (+y)
        0, 1, 5, 0, 5, 4,  // bottom (-y)
    });
    return mesh;
}

std::unique_ptr<Mesh> Mesh::CreateGrid(int cellsX, int cellsZ, float cellSize, std::string name,
                                       const std::vector<float>& heights) {
    auto mesh = std::make_unique<Mesh>(std::move(name));
    cellsX = std::max(1, cellsX);
    cellsZ = std::max(1, cellsZ);
    // Neighbouring cells share vertices, so there is one more vertex than cells along each axis: 4
    // by 4 cells have 5 columns and 25 vertices.
    const int columns = cellsX + 1;
    const std::size_t count =
        static_cast<std::size_t>(columns) * static_cast<std::size_t>(cellsZ + 1);
    // Heights are used only as a complete set; a list of another length, the empty default
    // included, gives a flat grid.
    const bool lifted = heights.size() == count;
    std::vector<Vector3> vertices;
    vertices.reserve(count);
    // Puts the middle of the grid at the origin: 4 cells of size 1 run from -2 to 2.
    const float originX = -0.5f * static_cast<float>(cellsX) * cellSize;
    const float originZ = -0.5f * static_cast<float>(cellsZ) * cellSize;
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            const std::size_t i = static_cast<std::size_t>(z * columns + x);
            vertices.push_back({originX + static_cast<float>(x) * cellSize,
                                lifted ? heights[i] : 0.0f,
                                originZ + static_cast<float>(z) * cellSize});
        }
    }
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>(cellsX * cellsZ * 6));
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            // With 4 cells along X, cell (1, 2) has a = 11, b = 12, c = 16 and d = 17.
            const int a = z * columns + x;  // (x, z)
            const int b = a + 1;            // (x+1, z)
            const int c = a + columns;      // (x, z+1)
            const int d = c + 1;            // (x+1, z+1)
            // Clockwise seen from above (+y): a -> c -> d, a -> d -> b.
            triangles.insert(triangles.end(), {a, c, d, a, d, b});
        }
    }
    mesh->SetVertices(std::move(vertices));
    mesh->SetTriangles(std::move(triangles));
    return mesh;
}

}  // namespace engine
