/*
 * Builds the matrices that take a point from model space through the world and eye space to clip
 * space. Products apply from right to left, so a full transform is perspective * view * model.
 * Both the model and the view matrix start from rotationRows(), so objects and camera read a
 * quaternion in the same way. Each function fills in only the entries that differ from the
 * identity that Mat4 starts as.
 */
#include "engine/render/render_math.h"

#include <cmath>

namespace barrage {

namespace {
// Rows of the rotation matrix of a unit quaternion (normalised here, so slightly off input is fine).
std::array<Vec3, 3> rotationRows(Quat q) {
    // The length divides below, so a zero quaternion has to be replaced before that.
    q = q.usable();
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = {q.x / len, q.y / len, q.z / len, q.w / len};
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // A quarter turn about y, q = (0, 0.707, 0, 0.707), gives the rows (0, 0, 1), (0, 1, 0) and
    // (-1, 0, 0), so +z turns to +x.
    return {Vec3{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
            Vec3{2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
            Vec3{2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}};
}
}  // namespace

Vec3 Mat4::transformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.at(row, k) * b.at(k, col);
            r.at(row, col) = sum;
        }
    return r;
}

Mat4 modelMatrix(Vec3 position, Quat rotation, Vec3 scale) {
    const auto rows = rotationRows(rotation);
    const float s[3] = {scale.x, scale.y, scale.z};
    Mat4 r;
    for (int row = 0; row < 3; ++row) {
        const Vec3& v = rows[static_cast<std::size_t>(row)];
        // Scaling whole columns applies the scale along the model's own axes, before the rotation.
        r.at(row, 0) = v.x * s[0];
        r.at(row, 1) = v.y * s[1];
        r.at(row, 2) = v.z * s[2];
    }
    r.at(0, 3) = position.x;
    r.at(1, 3) = position.y;
    r.at(2, 3) = position.z;
    return r;
}

Mat4 viewMatrix(Vec3 cameraPosition, Quat cameraRotation) {
    const auto rows = rotationRows(cameraRotation);
    // The camera's axes in the world are the columns of its rotation; the inverse rotation has
    // them as rows. Forward is negated: GL looks along -z.
    const Vec3 right{rows[0].x, rows[1].x, rows[2].x};
    const Vec3 up{rows[0].y, rows[1].y, rows[2].y};
    const Vec3 back = -Vec3{rows[0].z, rows[1].z, rows[2].z};
    Mat4 r;
    const Vec3 axes[3] = {right, up, back};
    for (int row = 0; row < 3; ++row) {
        const Vec3& a = axes[row];
        r.at(row, 0) = a.x;
        r.at(row, 1) = a.y;
        r.at(row, 2) = a.z;
        // Moves the camera to the origin. An unrotated camera at (0, 2, -10) gets the offsets 0,
        // -2 and -10, so the world's origin lies 10 units ahead, at eye z = -10.
        r.at(row, 3) = -dot(a, cameraPosition);
    }
    return r;
}

Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    // The cotangent of half the vertical angle: 90 degrees gives 1, 60 gives about 1.73. The angle
    // must lie between 0 and 180, and aspect must not be 0.
    const float f = 1.0f / std::tan(fovYDegrees * 0.5f * 3.14159265358979f / 180.0f);
    Mat4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
    r.at(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    r.at(3, 2) = -1;
    // Clears the identity's 1, so that w is exactly -z, the depth in front of the eye.
    r.at(3, 3) = 0;
    return r;
}

}  // namespace barrage
