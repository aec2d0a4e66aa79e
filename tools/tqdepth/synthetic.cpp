#include "synthetic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tqdepth {

namespace {

// xorshift64* seeded through splitmix64: small, fast and defined to the bit, unlike the standard
// library's distributions.
class Random {
public:
    explicit Random(uint64_t seed) {
        uint64_t z = seed + 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        state_ = (z ^ (z >> 31)) | 1;  // xorshift must never hold zero
    }

    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545f4914f6cdd1dull;
    }

    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

    // Uniform integer in [lo, hi].
    int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }

    // Approximately standard normal: the sum of four uniforms, scaled to unit variance. No log or cos,
    // whose last bit differs between maths libraries.
    double gaussian() {
        const double sum = uniform() + uniform() + uniform() + uniform();
        return (sum - 2.0) * 1.7320508075688772;
    }

private:
    uint64_t state_;
};

struct Vec {
    double x, y, z;
};

Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(double s, Vec a) {
    return {s * a.x, s * a.y, s * a.z};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct Box {
    Vec lo, hi;
};

struct Ball {
    Vec centre;
    double radius;
};

// The room in metres, world axes x right, y down, z away from the camera, camera at the origin.
constexpr double kFloorY = 1.1;  // the camera is 1.1 m above the floor
constexpr double kBackWallZ = 4.2;
constexpr double kSideWallX = -2.2;
// The camera looks 12 degrees down; the sine and cosine are written out so no libm call is involved.
constexpr double kPitchSin = 0.20791169081775931;
constexpr double kPitchCos = 0.97814760073380569;
// The projector sits this far to the right of the camera; surfaces it cannot see get no depth.
constexpr double kProjectorBaseline = 0.075;
// Shadow rays ignore hits this close to their start, so a surface never shadows itself by rounding.
constexpr double kShadowEpsilon = 1e-4;
// Moving objects go back and forth over this many frames.
constexpr int kMotionPeriod = 240;

struct Scene {
    Box boxes[2];
    Ball ball;
};

Scene sceneAt(int index) {
    const int phase = index % kMotionPeriod;
    const int half = kMotionPeriod / 2;
    const double s = phase < half ? phase / double(half) : (kMotionPeriod - phase) / double(half);

    Scene scene;
    scene.boxes[0] = {{0.55, 0.5, 2.2}, {1.05, kFloorY, 2.7}};  // still
    const double x = -1.0 + 1.2 * s;                            // slides right, then back
    scene.boxes[1] = {{x - 0.2, 0.75, 1.6}, {x + 0.2, kFloorY, 2.0}};
    scene.ball = {{0.9 - 1.8 * s, kFloorY - 0.25, 3.0}, 0.25};  // rolls left, then back
    return scene;
}

// Entry and exit parameters of the line origin + t * direction through the box; empty when tNear > tFar.
void boxInterval(const Box& box, Vec origin, Vec direction, double* tNear, double* tFar) {
    double lo = -1e300;
    double hi = 1e300;
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double bl[3] = {box.lo.x, box.lo.y, box.lo.z};
    const double bh[3] = {box.hi.x, box.hi.y, box.hi.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0) {
            if (o[axis] < bl[axis] || o[axis] > bh[axis]) {
                lo = 1;
                hi = 0;
            }
            continue;
        }
        double t0 = (bl[axis] - o[axis]) / d[axis];
        double t1 = (bh[axis] - o[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    *tNear = lo;
    *tFar = hi;
}

void ballInterval(const Ball& ball, Vec origin, Vec direction, double* tNear, double* tFar) {
    const Vec oc = origin - ball.centre;
    const double a = dot(direction, direction);
    const double b = dot(oc, direction);
    const double c = dot(oc, oc) - ball.radius * ball.radius;
    const double discriminant = b * b - a * c;
    if (discriminant < 0) {
        *tNear = 1;
        *tFar = 0;
        return;
    }
    const double root = std::sqrt(discriminant);  // correctly rounded everywhere, unlike other libm calls
    *tNear = (-b - root) / a;
    *tFar = (-b + root) / a;
}

// Distance along the camera ray to the nearest surface; the ray's camera-space z is 1, so the
// parameter is the depth itself.
double nearestHit(const Scene& scene, Vec ray) {
    double best = 1e300;
    if (ray.y > 0) {
        best = std::min(best, kFloorY / ray.y);
    }
    if (ray.z > 0) {
        best = std::min(best, kBackWallZ / ray.z);
    }
    if (ray.x < 0) {
        best = std::min(best, kSideWallX / ray.x);
    }
    const Vec origin{0, 0, 0};
    double tNear = 0;
    double tFar = 0;
    for (const Box& box : scene.boxes) {
        boxInterval(box, origin, ray, &tNear, &tFar);
        if (tNear <= tFar && tNear > 0) {
            best = std::min(best, tNear);
        }
    }
    ballInterval(scene.ball, origin, ray, &tNear, &tFar);
    if (tNear <= tFar && tNear > 0) {
        best = std::min(best, tNear);
    }
    return best;
}

// True when an object stands between the surface point and the projector. The walls and the floor
// bound the room from outside, so only the objects can cast shadows.
bool inShadow(const Scene& scene, Vec point) {
    const Vec toProjector = Vec{kProjectorBaseline, 0, 0} - point;
    double tNear = 0;
    double tFar = 0;
    for (const Box& box : scene.boxes) {
        boxInterval(box, point, toProjector, &tNear, &tFar);
        if (std::max(tNear, kShadowEpsilon) < std::min(tFar, 1.0)) {
            return true;
        }
    }
    ballInterval(scene.ball, point, toProjector, &tNear, &tFar);
    return std::max(tNear, kShadowEpsilon) < std::min(tFar, 1.0);
}

uint16_t toMillimetres(double metres) {
    const double mm = std::floor(metres * 1000.0 + 0.5);
    return static_cast<uint16_t>(std::clamp(mm, 1.0, 65535.0));
}

void renderScene(DepthImage& image, const Scene& scene, Random& random) {
    // A 640-pixel-wide image has the focal length of a common VGA depth sensor; other sizes keep the
    // same field of view.
    const double focal = image.width * (525.0 / 640.0);
    const double cx = (image.width - 1) * 0.5;
    const double cy = (image.height - 1) * 0.5;
    for (int v = 0; v < image.height; ++v) {
        for (int u = 0; u < image.width; ++u) {
            const double rx = (u - cx) / focal;
            const double ry = (v - cy) / focal;
            const Vec ray{rx, kPitchCos * ry + kPitchSin, kPitchCos - kPitchSin * ry};
            const double depth = nearestHit(scene, ray);
            uint16_t value = 0;
            if (depth < 1e299 && !inShadow(scene, depth * ray)) {
                // Stereo-like noise: its spread grows with the square of the distance.
                const double sigmaMetres = 0.0005 + 0.0012 * depth * depth;
                value = toMillimetres(depth + sigmaMetres * random.gaussian());
                // Sparse single-pixel dropouts, more frequent far away where the signal is weak.
                if (random.uniform() < 0.001 + 0.003 * depth * depth / 16.0) {
                    value = 0;
                }
            }
            image.pixels[static_cast<size_t>(v) * image.width + u] = value;
        }
    }
}

// Counts and sizes are set for 640x480 and scale with the image, so a smaller preview run looks alike.
int scaledCount(const DepthImage& image, int countAtVga) {
    const int64_t area = int64_t(image.width) * image.height;
    return std::max(1, static_cast<int>((countAtVga * area + 153600) / 307200));
}

int scaledSize(const DepthImage& image, int sizeAtVga) {
    return std::max(1, sizeAtVga * image.width / 640);
}

// Round holes where the sensor found no match.
void addDropoutBlobs(DepthImage& image, Random& random) {
    const int count = scaledCount(image, 8);
    for (int i = 0; i < count; ++i) {
        const int cx = random.between(0, image.width - 1);
        const int cy = random.between(0, image.height - 1);
        const int r = scaledSize(image, random.between(2, 7));
        for (int y = std::max(0, cy - r); y <= std::min(image.height - 1, cy + r); ++y) {
            for (int x = std::max(0, cx - r); x <= std::min(image.width - 1, cx + r); ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                    image.pixels[static_cast<size_t>(y) * image.width + x] = 0;
                }
            }
        }
    }
}

// Small islands of wrong depth: false matches that a speckle filter should remove.
void addSpeckles(DepthImage& image, Random& random) {
    const int count = scaledCount(image, 14);
    for (int i = 0; i < count; ++i) {
        const int x0 = random.between(0, image.width - 1);
        const int y0 = random.between(0, image.height - 1);
        const int w = scaledSize(image, random.between(1, 5));
        const int h = scaledSize(image, random.between(1, 5));
        const uint16_t base = image.at(x0, y0);
        int value = 0;
        if (base != 0 && random.between(0, 1) == 0) {
            const int offset = random.between(200, 1200);
            value = random.between(0, 1) == 0 ? base + offset : base - offset;
        } else {
            value = random.between(400, 5000);
        }
        const uint16_t speckle = static_cast<uint16_t>(std::clamp(value, 300, 65535));
        for (int y = y0; y < std::min(image.height, y0 + h); ++y) {
            for (int x = x0; x < std::min(image.width, x0 + w); ++x) {
                image.pixels[static_cast<size_t>(y) * image.width + x] = speckle;
            }
        }
    }
}

}  // namespace

DepthImage syntheticFrame(int width, int height, int index) {
    DepthImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    // Each frame has its own stream of numbers, so frame k is the same however many frames are made.
    Random random(0x7464657074680000ull + static_cast<uint64_t>(index));
    renderScene(image, sceneAt(index), random);
    addDropoutBlobs(image, random);
    addSpeckles(image, random);
    return image;
}

std::string syntheticFrameName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "synth_%04d.png", index);
    return name;
}

}  // namespace tqdepth
