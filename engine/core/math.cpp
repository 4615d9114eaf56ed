/*
 * Quaternion arithmetic for rotations: building them from an axis, from Euler angles or from a
 * viewing direction, combining them and turning vectors by them. A product applies its right-hand
 * factor first.
 */
#include "platform/math.h"

namespace barrage {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

Quat operator*(Quat a, Quat b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat Quat::fromAxisAngle(Vec3 axis, float radians) {
    Vec3 n = normalized(axis);
    float s = std::sin(radians * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(radians * 0.5f)};
}

Quat Quat::fromEulerDegrees(Vec3 d) {
    Quat qx = fromAxisAngle({1, 0, 0}, d.x * kDegToRad);
    Quat qy = fromAxisAngle({0, 1, 0}, d.y * kDegToRad);
    Quat qz = fromAxisAngle({0, 0, 1}, d.z * kDegToRad);
    // Turns about z first, then x, then y; another order gives another rotation as soon as two
    // angles are nonzero.
    return qy * qx * qz;
}

Vec3 Quat::rotate(Vec3 v) const {
    Quat q = usable();
    Vec3 u{q.x, q.y, q.z};
    // A short form of q * v * conjugate(q), which holds only for a unit quaternion.
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * q.w + cross(u, t);
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = normalized(forward);
    if (f.length() == 0) return identity();
    Vec3 r = normalized(cross(up, f));
    if (r.length() == 0) {
        // Looking straight along `up`: any right axis will do; pick one that is stable.
        r = normalized(cross(Vec3{0, 0, 1}, f));
        // Still zero when forward and up both lie along z.
        if (r.length() == 0) r = {1, 0, 0};
    }
    Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f to quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by s, four times the component it takes from the square root, so the
    // choice keeps s well away from zero. A half turn about y has m11 = 1 and m00 = m22 = -1: s is
    // 4 and y comes out as 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

}  // namespace barrage
