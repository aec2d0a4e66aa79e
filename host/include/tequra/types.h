/* Handles, enumerations and plain records shared by the host and every library that runs inside it.
 * Compiles as C and as C++. Every number here is part of the host's interface: plug-ins compare and
 * pass them on, so they never change once published. */
#ifndef TEQURA_TYPES_H
#define TEQURA_TYPES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(TQ_HOST_BUILDING)
#define TQ_HOST_API __attribute__((visibility("default")))
#else
#define TQ_HOST_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque host objects. Frames, framesets and stream profiles are reference counted; every other object
 * has exactly one owner that deletes it with the matching tq_delete_* call. */
typedef struct tq_error tq_error;
typedef struct tq_frame tq_frame_t; /* a frame or a frameset */
typedef struct tq_stream_profile tq_stream_profile_t;
typedef struct tq_device tq_device_t;
typedef struct tq_device_info tq_device_info_t;
typedef struct tq_filter tq_filter_t;
typedef struct tq_filter_config_schema_list tq_filter_config_schema_list_t;

/* Status of an error record: every error the host or a plug-in creates carries TQ_STATUS_ERROR. */
typedef enum TQStatus {
    TQ_STATUS_OK = 0,
    TQ_STATUS_ERROR = 1,
} TQStatus;

/* What kind of failure an error record describes. */
typedef enum TQExceptionType {
    TQ_EXCEPTION_TYPE_UNKNOWN = 0, /* also: a processing kernel failed */
    TQ_EXCEPTION_TYPE_STD_EXCEPTION = 1,
    TQ_EXCEPTION_TYPE_CAMERA_DISCONNECTED = 2,
    TQ_EXCEPTION_TYPE_PLATFORM = 3,
    TQ_EXCEPTION_TYPE_INVALID_VALUE = 4,
    TQ_EXCEPTION_TYPE_WRONG_API_CALL_SEQUENCE = 5,
    TQ_EXCEPTION_TYPE_NOT_IMPLEMENTED = 6,
    TQ_EXCEPTION_TYPE_IO = 7,
    TQ_EXCEPTION_TYPE_MEMORY = 8,
    TQ_EXCEPTION_TYPE_UNSUPPORTED_OPERATION = 9,
} TQExceptionType;

/* Frame types. Types 0-3 and 8-14 are video frames (they have a width, height and pixel facts). */
typedef enum TQFrameType {
    TQ_FRAME_VIDEO = 0,
    TQ_FRAME_IR = 1,
    TQ_FRAME_COLOR = 2,
    TQ_FRAME_DEPTH = 3,
    TQ_FRAME_ACCEL = 4,
    TQ_FRAME_SET = 5,
    TQ_FRAME_POINTS = 6,
    TQ_FRAME_GYRO = 7,
    TQ_FRAME_IR_LEFT = 8,
    TQ_FRAME_IR_RIGHT = 9,
    TQ_FRAME_RAW_PHASE = 10,
    TQ_FRAME_CONFIDENCE = 11,
    TQ_FRAME_IR_FLOOD = 12,
    TQ_FRAME_COLOR_LEFT = 13,
    TQ_FRAME_COLOR_RIGHT = 14,
} TQFrameType;

/* Pixel formats of frames and stream profiles. */
typedef enum TQFormat {
    TQ_FORMAT_YUYV = 0,
    TQ_FORMAT_YUY2 = 1,
    TQ_FORMAT_UYVY = 2,
    TQ_FORMAT_Y12_PACKED = 3, /* 12-bit packed, device variant */
    TQ_FORMAT_NV12 = 4,
    TQ_FORMAT_RLE = 5, /* run-length coded 14-bit planar */
    TQ_FORMAT_RGB = 6,
    TQ_FORMAT_BGR = 7,
    TQ_FORMAT_Y16 = 8, /* 16-bit values, the depth format */
    TQ_FORMAT_Y8 = 9,
    TQ_FORMAT_Y10 = 10, /* 10-bit packed */
    TQ_FORMAT_Y11 = 11, /* 11-bit packed */
    TQ_FORMAT_Y12 = 12, /* 12-bit packed */
    TQ_FORMAT_GRAY = 13,
    TQ_FORMAT_HEVC = 14,
    TQ_FORMAT_I420 = 15,
    TQ_FORMAT_ACCEL = 16,
    TQ_FORMAT_GYRO = 17,
    TQ_FORMAT_POINT = 18,
    TQ_FORMAT_RGB_POINT = 19,
    TQ_FORMAT_RLE_UVC = 20,
    TQ_FORMAT_RLE_14BIT = 21, /* run-length coded 14-bit planar, second device family */
    TQ_FORMAT_BGRA = 22,
    TQ_FORMAT_MJPG = 23,
    TQ_FORMAT_Y14 = 24, /* 14-bit packed */
    TQ_FORMAT_RGBA = 25,
    TQ_FORMAT_RVL = 26,       /* multi-thread RVL packet */
    TQ_FORMAT_RVL_NEON = 27,  /* device depth packet (RVL NEON) */
    TQ_FORMAT_Y10_16BIT = 28, /* 10-bit values in 16-bit words */
    TQ_FORMAT_Y12_VARIANT = 29,
    TQ_FORMAT_Z16_CONFIDENCE = 34, /* 12-bit depth in the high bits, 4-bit confidence in the low nibble */
    TQ_FORMAT_UNKNOWN = 0xff,
} TQFormat;

/* What the values of a depth or disparity frame mean. */
typedef enum TQPixelType {
    TQ_PIXEL_TYPE_D2D_DEPTH = 0, /* depth converted from a disparity-based stream */
    TQ_PIXEL_TYPE_RAW_PHASE = 1,
    TQ_PIXEL_TYPE_DISPARITY = 2, /* raw disparity codes */
    TQ_PIXEL_TYPE_UNKNOWN = 3,
    TQ_PIXEL_TYPE_TOF_DEPTH = 4, /* depth without disparity parameters */
} TQPixelType;

/* Sensors of a device, as frame processors are asked for them. */
typedef enum TQSensorType {
    TQ_SENSOR_UNKNOWN = 0,
    TQ_SENSOR_IR = 1,
    TQ_SENSOR_COLOR = 2,
    TQ_SENSOR_DEPTH = 3,
    TQ_SENSOR_ACCEL = 4,
    TQ_SENSOR_GYRO = 5,
    TQ_SENSOR_IR_LEFT = 6,
    TQ_SENSOR_IR_RIGHT = 7,
    TQ_SENSOR_RAW_PHASE = 8,
    TQ_SENSOR_COLOR_LEFT = 9,
    TQ_SENSOR_CONFIDENCE = 10,
    TQ_SENSOR_COLOR_RIGHT = 11,
    TQ_SENSOR_IR_FLOOD = 12,
} TQSensorType;

/* Frame metadata is a table of integer values keyed by these types. */
typedef int TQFrameMetadataType;
#define TQ_FRAME_METADATA_TYPE_DISPARITY_SEARCH_OFFSET 32
#define TQ_FRAME_METADATA_TYPE_COUNT 64

/* Value type of a filter configuration item. */
typedef enum TQFilterConfigValueType {
    TQ_FILTER_CONFIG_VALUE_TYPE_INT = 0,
    TQ_FILTER_CONFIG_VALUE_TYPE_FLOAT = 1,
    TQ_FILTER_CONFIG_VALUE_TYPE_BOOLEAN = 2,
} TQFilterConfigValueType;

typedef struct TQCameraIntrinsic {
    float fx;
    float fy;
    float cx;
    float cy;
    int16_t width;
    int16_t height;
} TQCameraIntrinsic;

typedef enum TQCameraDistortionModel {
    TQ_DISTORTION_NONE = 0,
    TQ_DISTORTION_MODIFIED_BROWN_CONRADY = 1,
    TQ_DISTORTION_INVERSE_BROWN_CONRADY = 2,
    TQ_DISTORTION_BROWN_CONRADY = 3,
} TQCameraDistortionModel;

/* Eight coefficients followed by the model. */
typedef struct TQCameraDistortion {
    float k1;
    float k2;
    float k3;
    float k4;
    float k5;
    float k6;
    float p1;
    float p2;
    TQCameraDistortionModel model;
} TQCameraDistortion;

/* Rotation row by row, then translation. */
typedef struct TQExtrinsic {
    float rot[9];
    float trans[3];
} TQExtrinsic;

/* Disparity parameters of a disparity-based stream; packed, 51 bytes. */
#pragma pack(push, 1)
typedef struct TQDisparityParam {
    double zpd;
    double zpps;
    float baseline;
    double fx;
    uint8_t bitSize;
    float unit;
    float minDisparity;
    uint8_t packMode;
    float dispOffset;
    int32_t invalidDisp;
    int32_t dispIntPlace;
    uint8_t isDualCamera;
} TQDisparityParam;
#pragma pack(pop)

/* Alignment pre-processing of depth-to-colour: scale factor and offsets; the last four bytes are kept
 * and passed on unchanged. 12 bytes. */
typedef struct tq_d2c_pre_process_param {
    float factor;
    int16_t x_offset;
    int16_t y_offset;
    uint8_t reserved[4];
} tq_d2c_pre_process_param;

/* One item of a filter's configuration schema. The texts stay valid while the list lives. */
typedef struct tq_filter_config_schema_item {
    const char* name;
    TQFilterConfigValueType type;
    double min;
    double max;
    double step;
    double def;
    const char* desc;
} tq_filter_config_schema_item;

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* TEQURA_TYPES_H */
