#pragma once
// Matrices for drawing. Column-major, as GL takes them.
#include <array>

#include "platform/math.h"

namespace barrage {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    Vec3 transformPoint(Vec3 p) const;  // without the perspective divide
    friend Mat4 operator*(const Mat4& a, const Mat4& b);
};

// Translation * rotation * scale. A zero quaternion counts as no rotation.
Mat4 modelMatrix(Vec3 position, Quat rotation, Vec3 scale);
// From the left-handed world (camera looks along its +z, +x right, +y up) into GL's right-handed
// eye space (looking along -z).
Mat4 viewMatrix(Vec3 cameraPosition, Quat cameraRotation);
Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);

}  // namespace barrage
