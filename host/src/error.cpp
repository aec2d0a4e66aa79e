// Error records and the conversion of host failures into records.
#include <new>

#include "error_record.h"
#include "guarded.h"
#include "tequra/error.h"

namespace tequra_host {

// Null texts are stored as empty strings, so the getters never return null for a live record; a
// failed allocation of the record or its strings is caught and yields null.
tq_error* make_error(int status, const char* message, const char* function, const char* args,
                     int exception_type) noexcept {
    try {
        auto* record = new ErrorRecord;
        record->status = status;
        record->message = message ? message : "";
        record->function = function ? function : "";
        record->args = args ? args : "";
        record->exception_type = exception_type;
        return to_handle(record);
    } catch (...) {
        return nullptr;
    }
}

// Shared among copies of one ForeignError, as thrown exceptions may be copied, so the record is
// deleted once, by the last copy, unless take has claimed it.
struct ForeignError::Holder {
    tq_error* record = nullptr;
    ~Holder() { delete from_handle(record); }
};

// The record is owned from the start: if the holder cannot be made, the record is deleted before
// the failure goes on.
ForeignError::ForeignError(tq_error* record) {
    try {
        holder_ = std::make_shared<Holder>();
        holder_->record = record;
    } catch (...) {
        delete from_handle(record);
        throw;
    }
}

const char* ForeignError::what() const noexcept {
    return holder_->record ? from_handle(holder_->record)->message.c_str() : "";
}

// After this, what() returns "" and the holder's destructor deletes nothing.
tq_error* ForeignError::take() noexcept {
    tq_error* record = holder_->record;
    holder_->record = nullptr;
    return record;
}

// A null slot means the caller asked for no error, so the record is deleted; the comparison keeps
// a record already in the slot from being deleted while it is delivered.
void deliver(tq_error** slot, tq_error* record) noexcept {
    if (slot != nullptr) {
        // The slot should arrive empty; a record still in it is replaced, never leaked.
        if (*slot != nullptr && *slot != record) delete from_handle(*slot);
        *slot = record;
    } else {
        delete from_handle(record);
    }
}

// Must run inside a catch block, since it rethrows the exception being handled; a ForeignError's
// record passes on unchanged, and bad_alloc is caught before std::exception because it derives
// from it.
void deliver_current_exception(tq_error** slot, const char* function) noexcept {
    tq_error* record = nullptr;
    try {
        throw;
    } catch (ForeignError& foreign) {
        record = foreign.take();
    } catch (const HostFailure& failure) {
        record = make_error(TQ_STATUS_ERROR, failure.what(), function, failure.args().c_str(), failure.type());
    } catch (const std::bad_alloc&) {
        record = make_error(TQ_STATUS_ERROR, "out of memory", function, "", TQ_EXCEPTION_TYPE_MEMORY);
    } catch (const std::exception& exception) {
        record = make_error(TQ_STATUS_ERROR, exception.what(), function, "", TQ_EXCEPTION_TYPE_STD_EXCEPTION);
    } catch (...) {
        record = make_error(TQ_STATUS_ERROR, "unknown failure", function, "", TQ_EXCEPTION_TYPE_UNKNOWN);
    }
    // When make_error could not allocate, the record is null and the slot is emptied.
    deliver(slot, record);
}

}  // namespace tequra_host

using tequra_host::from_handle;

extern "C" {

tq_error* tq_create_error(int status, const char* message, const char* function, const char* args, int exceptionType) {
    return tequra_host::make_error(status, message, function, args, exceptionType);
}

// A null error reads as status 0 and empty texts in these getters.
int tq_error_get_status(const tq_error* error) {
    return error ? from_handle(error)->status : 0;
}

const char* tq_error_get_function(const tq_error* error) {
    return error ? from_handle(error)->function.c_str() : "";
}

const char* tq_error_get_args(const tq_error* error) {
    return error ? from_handle(error)->args.c_str() : "";
}

const char* tq_error_get_message(const tq_error* error) {
    return error ? from_handle(error)->message.c_str() : "";
}

int tq_error_get_exception_type(const tq_error* error) {
    return error ? from_handle(error)->exception_type : 0;
}

void tq_delete_error(tq_error* error) {
    delete from_handle(error);
}

}  // extern "C"
