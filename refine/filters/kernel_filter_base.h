// What the spatial and speckle filters share: the host-facing texts (schema, kernel error, class name), the
// check of the argument count and the report of a refused value, the frame facts with the rule that
// decides when they call for new working parameters, the configured and working parameter records with
// their all-or-nothing update, and the printing of both records, the facts and the depth band table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "common/depth_flow.h"
#include "common/priv_filter.h"
#include "refine/filters/frame_info.h"

namespace refine {

// How a filter meets the host, beside its parameter record and kernel.
struct KernelFilterTexts {
    const char* schema;
    size_t paramCount;
    const char* className;    // argument of the filter's kernel-error and frame-size reports
    const char* kernelError;  // message of a kernel failure
};

// The host-facing part and the frame facts of a filter that runs a kernel over a frame's depth.
class KernelFilterBase : public tqplugin::IPrivFilter {
public:
    ~KernelFilterBase() override;

    const char* get_filter_config_schema(tq_error** error) final;

protected:
    KernelFilterBase(const KernelFilterTexts& texts, const FrameInfoInner& storedFacts);

    // Resolves the depth frame of the input and makes sure the host can read it. False when the frame flow
    // ends here (after the error report, if any).
    static bool takeDepthInput(const tq_frame_t* frame, tq_error** error, tqplugin::DepthInput& in);
    // True when the facts are not `same` as those the working parameters came from (remembering them), or
    // the configuration changed since; clears the changed flag.
    bool factsChanged(bool same, const FrameInfoInner& info);
    // False after reporting an argument count other than the schema's.
    bool paramCountIs(size_t argc, tq_error** error) const;
    // Reports the refusal of the named value.
    static void refuseParam(tq_error** error, const char* name);
    // Reports a failing kernel, naming the filter.
    void reportKernelFailure(tq_error** error) const;
    // Prints the current frame size and, with `depthFacts`, the facts the depth steps come from.
    void printFacts(bool depthFacts) const;

    std::recursive_mutex mutex;
    bool changed = false;
    FrameInfoInner frame_info;  // the facts the working parameters came from
    FrameInfoInner current_frame_info;

private:
    const KernelFilterTexts texts_;
};

// Prints the band table and its shift.
void printDepthBands(const uint16_t (&lut)[kDepthBands], uint8_t shift);

// A filter of base `Base` (a KernelFilterBase with printFrameFacts()) with its configured parameters
// (`anchor_params`) and the working ones taken from them at the frame after a change
// (`current_filter_params`). Params needs operator==.
template <class Base, class Params>
class ParamsFilter : public Base {
public:
    // Every value is checked before any is stored: a refusal leaves the whole configuration as it was, and
    // the stored values again change nothing (the changed flag stays as it was). Read and compared under
    // the lock, so two updates at the same time never read a half-written record, and the configured
    // values no argument names (the fraction bits of a speckle filter's step) are kept.
    void update_filter_config(size_t argc, const char** argv, tq_error** error) final {
        if (!this->paramCountIs(argc, error)) {
            return;
        }
        std::lock_guard<std::recursive_mutex> lock(this->mutex);
        Params wanted = anchor_params;
        const char* refused = parseParams(argv, wanted);
        if (refused != nullptr) {
            this->refuseParam(error, refused);
            return;
        }
        if (wanted == anchor_params) {
            return;
        }
        anchor_params = wanted;
        this->changed = true;
    }

    void print_key_params() override {
        std::printf("anchor_params: \n");
        printParams(anchor_params);
        std::printf("current_filter_params: \n");
        printParams(current_filter_params);
        this->printFrameFacts();
    }

protected:
    template <class... BaseArgs>
    explicit ParamsFilter(const Params& defaults, const BaseArgs&... baseArgs)
        : Base(baseArgs...), anchor_params(defaults), current_filter_params(defaults), defaults_(defaults) {}

    // Reads the decimal texts of argv (in schema order, argc already checked) into `wanted`, checking each
    // value in turn; the name of the first value refused, or null.
    virtual const char* parseParams(const char** argv, Params& wanted) const = 0;
    virtual void printParams(const Params& params) const = 0;

    Params anchor_params;
    Params current_filter_params;
    const Params defaults_;
};

}  // namespace refine
