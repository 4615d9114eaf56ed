#pragma once
// Small value types shared by the game and the engine. Plain floats, as the physics uses.
#include <cmath>

namespace barrage {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend bool operator==(Vec3 a, Vec3 b) = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 normalized(Vec3 v) {
    float len = v.length();
    return len > 0 ? v * (1.0f / len) : Vec3{};
}

// Unit quaternion (x, y, z, w). The all-zero value is accepted where a rotation is given and is
// treated as no rotation.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(Quat a, Quat b) = default;

    static Quat identity() { return {}; }
    bool isZero() const { return x == 0 && y == 0 && z == 0 && w == 0; }
    Quat usable() const { return isZero() ? identity() : *this; }

    // Euler angles in degrees, applied z, then x, then y (the usual game-editor order).
    static Quat fromEulerDegrees(Vec3 degrees);
    static Quat fromAxisAngle(Vec3 axis, float radians);
    // Rotation whose forward (0,0,1) points along `forward`, keeping `up` as close to up as it can.
    static Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});

    Vec3 rotate(Vec3 v) const;
    Quat conjugate() const { return {-x, -y, -z, w}; }
    friend Quat operator*(Quat a, Quat b);
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color a, Color b) = default;
    static constexpr Color yellow() { return {1.0f, 0.9215686f, 0.01568628f, 1.0f}; }
    static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
};

}  // namespace barrage
