// The disparity-outlier engine's handle: its buffers, made once per image size, and one run over an
// image.
#include "refine/engines/disp_outliers_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "refine/engines/disp_outliers_stages.h"

namespace {

using namespace refine::outliers;

// Bytes of the work area's stack entry per pixel; the speckle flags follow the stack.
constexpr size_t kStackBytesPerPixel = sizeof(uint32_t);

void reportAllocationFailure() {
    std::fprintf(stderr, "Memory allocation failed: %s\n", std::bad_alloc().what());
}

void releaseBuffers(DoFilterHandle* handle) {
    std::free(handle->labels);
    std::free(handle->work_area);
    std::free(handle->domains);
    std::free(handle->far_dubious);
    std::free(handle->far_isolated);
    std::free(handle->near_dubious);
    std::free(handle->near_isolated);
    handle->labels = nullptr;
    handle->work_area = nullptr;
    handle->domains = nullptr;
    handle->far_dubious = nullptr;
    handle->far_isolated = nullptr;
    handle->near_dubious = nullptr;
    handle->near_isolated = nullptr;
    handle->domain_count = 0;
}

bool hasBuffers(const DoFilterHandle* handle) {
    return handle->labels != nullptr && handle->work_area != nullptr && handle->domains != nullptr &&
           handle->far_dubious != nullptr && handle->far_isolated != nullptr && handle->near_dubious != nullptr &&
           handle->near_isolated != nullptr;
}

uint32_t* stackOf(const DoFilterHandle* handle) {
    return static_cast<uint32_t*>(handle->work_area);
}

uint8_t* speckleFlagsOf(const DoFilterHandle* handle, size_t pixels) {
    return static_cast<uint8_t*>(handle->work_area) + pixels * kStackBytesPerPixel;
}

// Returns the buffers to the cleared state a run starts from. Tables are written only at the seeds of
// the domains a run found, listed at the end of the stack, so only those entries are cleared: at
// 1280 x 800 the five tables hold over a hundred megabytes, most of which no run touches.
void clearLastRun(DoFilterHandle* handle, size_t pixels) {
    const uint32_t* seeds = stackOf(handle) + pixels - handle->domain_count;
    DomainCharacter_farnoise* tables[] = {handle->domains, handle->far_dubious, handle->far_isolated,
                                          handle->near_dubious, handle->near_isolated};
    for (size_t k = 0; k < handle->domain_count; ++k) {
        for (DomainCharacter_farnoise* table : tables) table[seeds[k]] = DomainCharacter_farnoise{};
    }
    handle->domain_count = 0;
    std::memset(handle->labels, 0, pixels * sizeof(int32_t));
    std::memset(speckleFlagsOf(handle, pixels), 0, pixels);
}

}  // namespace

DoFilterHandle* do_filter_init(const DispOutliersFilterParams& params) noexcept {
    const int width = params.spec_params.img_width;
    const int height = params.spec_params.img_height;
    if (width > kDispOutliersMaxSide || height > kDispOutliersMaxSide) {
        std::fprintf(stderr, "Error: Config size (%d,%d) exceeds the largest supported side %d. Exiting function.\n",
                     width, height, kDispOutliersMaxSide);
        return nullptr;
    }
    auto* handle = static_cast<DoFilterHandle*>(std::calloc(1, sizeof(DoFilterHandle)));
    if (handle == nullptr) {
        reportAllocationFailure();
        return nullptr;
    }
    // An empty size still gets buffers of one pixel, so a handle never holds null buffers.
    const size_t pixels = std::max<size_t>(1, static_cast<size_t>(width) * static_cast<size_t>(height));
    // calloc clears the buffers, the state a run starts from, without touching pages no run will use.
    handle->labels = static_cast<int32_t*>(std::calloc(pixels, sizeof(int32_t)));
    handle->work_area = std::calloc(pixels, kDispOutliersWorkBytesPerPixel);
    handle->domains = static_cast<DomainCharacter_farnoise*>(std::calloc(pixels, sizeof(DomainCharacter_farnoise)));
    handle->far_dubious = static_cast<DomainCharacter_farnoise*>(std::calloc(pixels, sizeof(DomainCharacter_farnoise)));
    handle->far_isolated =
        static_cast<DomainCharacter_farnoise*>(std::calloc(pixels, sizeof(DomainCharacter_farnoise)));
    handle->near_dubious =
        static_cast<DomainCharacter_farnoise*>(std::calloc(pixels, sizeof(DomainCharacter_farnoise)));
    handle->near_isolated =
        static_cast<DomainCharacter_farnoise*>(std::calloc(pixels, sizeof(DomainCharacter_farnoise)));
    if (!hasBuffers(handle)) {
        reportAllocationFailure();
        releaseBuffers(handle);
        std::free(handle);
        return nullptr;
    }
    handle->img_width = static_cast<uint16_t>(width);
    handle->img_height = static_cast<uint16_t>(height);
    handle->domain_count = 0;
    return handle;
}

int do_filter_deinit(DoFilterHandle* handle) noexcept {
    if (handle == nullptr) {
        return -1;
    }
    releaseBuffers(handle);
    return 0;
}

int do_filter_impl(DoFilterHandle* handle, uint16_t* image, int width, int height,
                   const DispOutliersFilterParams& params) noexcept {
    if (handle == nullptr || !hasBuffers(handle)) {
        std::fprintf(stderr, "Handle is not exist! Exiting function.\n");
        return -1;
    }
    // The handle's buffers were sized for its own size: that, not the record of this call, decides.
    if (width != handle->img_width || height != handle->img_height) {
        std::fprintf(stderr, "Error: Input size (%d,%d) does not match config width (%d,%d). Exiting function.\n",
                     width, height, handle->img_width, handle->img_height);
        return -2;
    }
    if (image == nullptr) {
        std::fprintf(stderr, "Image is not exist! Exiting function.\n");
        return -3;
    }
    if (width < 1 || height < 1) {
        return 0;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    clearLastRun(handle, pixels);
    const DomainSeeds seeds = segmentDomains(image, stackOf(handle), speckleFlagsOf(handle, pixels), params,
                                             handle->domains, handle->labels, width, height);
    handle->domain_count = seeds.count;
    const LabelledImage img{handle->labels, image, width, height};
    findIsolated(Noise::Far, img, seeds, handle->domains, handle->far_dubious, handle->far_isolated, params);
    replenishIsolated(Noise::Far, img, seeds, handle->far_dubious, handle->far_isolated, params);
    findIsolated(Noise::Near, img, seeds, handle->domains, handle->near_dubious, handle->near_isolated, params);
    replenishIsolated(Noise::Near, img, seeds, handle->near_dubious, handle->near_isolated, params);
    eraseIsolated(image, handle->labels, handle->far_isolated, handle->near_isolated, pixels);
    return 0;
}
