#include "engine/render/mesh.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"

namespace engine {

namespace {

[[noreturn]] void Bad(const std::string& file, const std::string& name, const std::string& what) {
    throw DataError(file + ": asset '" + name + "': " + what);
}

float Number(const nlohmann::json& value, const std::string& file, const std::string& name,
             const std::string& what) {
    if (!value.is_number()) Bad(file, name, what + ": expected a number");
    return value.get<float>();
}

Vector3 Triple(const nlohmann::json& value, const std::string& file, const std::string& name,
               const std::string& what) {
    if (!value.is_array() || value.size() != 3) Bad(file, name, what + ": expected [x, y, z]");
    return {Number(value[0], file, name, what), Number(value[1], file, name, what),
            Number(value[2], file, name, what)};
}

// {"type": "Mesh", "vertices": [[x, y, z], ...], "triangles": [i, j, k, ...]}, or a made shape:
// {"type": "Mesh", "box": [sx, sy, sz]}, {"type": "Mesh", "grid": {"cellsX": 4, "cellsZ": 4,
// "cellSize": 1, "heights": [...]}}.
std::unique_ptr<Asset> ReadMesh(const std::string& name, const nlohmann::json& data,
                                const std::string& file) {
    std::unique_ptr<Mesh> mesh;
    if (auto box = data.find("box"); box != data.end()) {
        mesh = Mesh::CreateBox(Triple(*box, file, name, "field \"box\""), name);
    } else if (auto grid = data.find("grid"); grid != data.end()) {
        if (!grid->is_object()) Bad(file, name, "field \"grid\": expected an object");
        const int cellsX = grid->value("cellsX", 1);
        const int cellsZ = grid->value("cellsZ", 1);
        const float cellSize = grid->contains("cellSize")
                                   ? Number((*grid)["cellSize"], file, name, "field \"cellSize\"")
                                   : 1.0f;
        std::vector<float> heights;
        if (auto h = grid->find("heights"); h != grid->end()) {
            if (!h->is_array()) Bad(file, name, "field \"heights\": expected a list of numbers");
            for (const auto& v : *h) heights.push_back(Number(v, file, name, "field \"heights\""));
        }
        mesh = Mesh::CreateGrid(cellsX, cellsZ, cellSize, name, heights);
    } else {
        mesh = std::make_unique<Mesh>(name);
        std::vector<Vector3> vertices;
        if (auto v = data.find("vertices"); v != data.end()) {
            if (!v->is_array()) Bad(file, name, "field \"vertices\": expected a list of [x, y, z]");
            for (const auto& p : *v)
                vertices.push_back(Triple(p, file, name, "field \"vertices\""));
        }
        std::vector<int> triangles;
        if (auto t = data.find("triangles"); t != data.end()) {
            if (!t->is_array()) Bad(file, name, "field \"triangles\": expected a list of indices");
            for (const auto& i : *t) {
                if (!i.is_number_integer())
                    Bad(file, name, "field \"triangles\": expected whole numbers");
                const int index = i.get<int>();
                if (index < 0 || index >= static_cast<int>(vertices.size()))
                    Bad(file, name,
                        "field \"triangles\": index " + std::to_string(index) +
                            " is out of the vertex range");
                triangles.push_back(index);
            }
            if (triangles.size() % 3 != 0)
                Bad(file, name, "field \"triangles\": the count must be a multiple of 3");
        }
        mesh->SetVertices(std::move(vertices));
        mesh->SetTriangles(std::move(triangles));
    }
    return mesh;
}

[[maybe_unused]] const bool kMeshKindRegistered = [] {
    Content::RegisterAssetKind("Mesh", &ReadMesh);
    return true;
}();

}  // namespace

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    // Triangles that point past the new end would poison every consumer; drop them.
    for (int index : triangles_) {
        if (index >= VertexCount()) {
            triangles_.clear();
            break;
        }
    }
    RecalculateBounds();
}

void Mesh::SetTriangles(std::vector<int> triangles) {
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
    ++version_;
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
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
    const int columns = cellsX + 1;
    const std::size_t count =
        static_cast<std::size_t>(columns) * static_cast<std::size_t>(cellsZ + 1);
    const bool lifted = heights.size() == count;
    std::vector<Vector3> vertices;
    vertices.reserve(count);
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
