// The first-person camera's arithmetic, free of the platform: the turn from yaw and
// pitch, the pitch limit, a camera-space step in world space, the movement speed, the
// clip box, the wheel's move along the view and the left-handed look-at view (row
// vectors, as Direct3D multiplies). DXCamera keeps the state and calls these. Pure
// C++, both builds.
#pragma once

struct CameraVector {
  float x, y, z;
};

// Row-major 4 x 4, m[row][column]; a point p becomes p * m.
struct CameraMatrix {
  float m[4][4];
};

// The pitch stops at straight up and straight down.
constexpr float kCameraPitchLimit = 1.5707964f;
float ClampPitch(float pitch);

// The camera's axes in world space after turning by yaw about +y and pitch about the
// camera's x axis (no roll): right, up and ahead are the rotation's three rows.
struct CameraAxes {
  CameraVector right, up, ahead;
};
CameraAxes CameraAxesFor(float yaw, float pitch);

// A step in camera space (x right, y up, z ahead) as a step in world space.
CameraVector CameraStepInWorld(const CameraAxes& axes, const CameraVector& step);

// The yaw and pitch that look along the view of a look-at from eye to lookAt; a view
// without a direction (lookAt at the eye, or straight up or down) gives 0 and 0.
void CameraAnglesOfView(const CameraVector& eye, const CameraVector& lookAt, float* yaw,
                        float* pitch);

// Units per second in camera space for the held keys' direction (each component -1,
// 0 or 1): normalised, so a diagonal is as fast as a straight line.
CameraVector CameraVelocity(const CameraVector& direction, float moveScale);

// The point kept inside the box: each coordinate first raised to the minimum, then
// lowered to the maximum, so with a minimum above the maximum the maximum wins; a NaN
// coordinate becomes the minimum.
CameraVector ClampToBox(const CameraVector& point, const CameraVector& minimum,
                        const CameraVector& maximum);

// The eye after a wheel turn of `amount` (WHEEL_DELTA is 120): along the line to the
// look-at point by 0.005 of that distance per unit.
CameraVector WheelMove(const CameraVector& eye, const CameraVector& lookAt, float amount);

// The left-handed view from eye towards lookAt with the given up direction.
CameraMatrix LookAtView(const CameraVector& eye, const CameraVector& lookAt,
                        const CameraVector& up);
