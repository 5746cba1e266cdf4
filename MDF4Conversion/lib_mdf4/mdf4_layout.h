#pragma once
// Binary layout of ASAM MDF 4.10 as this library writes and reads it: the block tags, the block header and the
// fixed record of every block type, field for field in file order. Nothing else in the library states an offset
// or a record size; the static_asserts below hold the layout to the file format.
//
// All integers in an MDF4 file are little-endian and the records are copied to and from the file unchanged, so
// the library builds only for little-endian hosts.
#include <cstddef>
#include <cstdint>
#include <type_traits>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "MDF4 records are kept in file byte order");

// Two ASCII letters as the little-endian u16 they form in the file.
constexpr uint16_t m4Tag(char a, char b)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(a) | (static_cast<uint8_t>(b) << 8));
}

constexpr uint16_t M4ID_ID = m4Tag('#', '#'); // hdr_hdr of every block
constexpr uint16_t M4ID_HD = m4Tag('H', 'D');
constexpr uint16_t M4ID_FH = m4Tag('F', 'H');
constexpr uint16_t M4ID_TX = m4Tag('T', 'X');
constexpr uint16_t M4ID_MD = m4Tag('M', 'D');
constexpr uint16_t M4ID_DG = m4Tag('D', 'G');
constexpr uint16_t M4ID_CG = m4Tag('C', 'G');
constexpr uint16_t M4ID_CN = m4Tag('C', 'N');
constexpr uint16_t M4ID_CC = m4Tag('C', 'C');
constexpr uint16_t M4ID_HL = m4Tag('H', 'L');
constexpr uint16_t M4ID_DL = m4Tag('D', 'L');
constexpr uint16_t M4ID_DZ = m4Tag('D', 'Z');
constexpr uint16_t M4ID_DT = m4Tag('D', 'T');
constexpr uint16_t M4ID_RD = m4Tag('R', 'D');
constexpr uint16_t M4ID_SD = m4Tag('S', 'D');
constexpr uint16_t M4ID_SI = m4Tag('S', 'I');
constexpr uint16_t M4ID_CA = m4Tag('C', 'A');
constexpr uint16_t M4ID_CH = m4Tag('C', 'H');
constexpr uint16_t M4ID_EV = m4Tag('E', 'V');
constexpr uint16_t M4ID_AT = m4Tag('A', 'T');
constexpr uint16_t M4ID_SR = m4Tag('S', 'R');

static_assert(M4ID_ID == 8995 && M4ID_HD == 17480 && M4ID_DZ == 23108 && M4ID_CN == 20035, "tag values");

// Sizes and positions fixed by the format.
constexpr uint64_t M4_ID_SIZE = 64;     // identification block at offset 0
constexpr uint64_t M4_HD_POSITION = 64; // the header block always follows it
constexpr uint64_t M4_BLOCK_HEADER_SIZE = 24;
constexpr uint64_t M4_ALIGNMENT = 8; // every block begins at a multiple of 8

// Link counts a new block of each writable type starts with.
constexpr uint32_t M4_HD_LINKS = 6;
constexpr uint32_t M4_FH_LINKS = 2;
constexpr uint32_t M4_DG_LINKS = 4;
constexpr uint32_t M4_CG_LINKS = 6;
constexpr uint32_t M4_CN_LINKS = 8;
constexpr uint32_t M4_CC_LINKS = 4; // cc_ref links follow these
constexpr uint32_t M4_HL_LINKS = 1;
constexpr uint32_t M4_DL_LINKS = 1; // dl_dl_next; dl_data links follow
constexpr uint32_t M4_SI_LINKS = 3;
constexpr uint32_t M4_CA_LINKS = 1;
constexpr uint32_t M4_CH_LINKS = 4;
constexpr uint32_t M4_EV_LINKS = 5;
constexpr uint32_t M4_AT_LINKS = 4;
constexpr uint32_t M4_SR_LINKS = 2;

// Link indices.
enum : uint32_t {
    HD_DG_FIRST = 0,
    HD_FH_FIRST = 1,
    HD_CH_FIRST = 2,
    HD_AT_FIRST = 3,
    HD_EV_FIRST = 4,
    HD_MD_COMMENT = 5,
};
enum : uint32_t { FH_FH_NEXT = 0, FH_MD_COMMENT = 1 };
enum : uint32_t { DG_DG_NEXT = 0, DG_CG_FIRST = 1, DG_DATA = 2, DG_MD_COMMENT = 3 };
enum : uint32_t {
    CG_CG_NEXT = 0,
    CG_CN_FIRST = 1,
    CG_TX_ACQ_NAME = 2,
    CG_SI_ACQ_SOURCE = 3,
    CG_SR_FIRST = 4,
    CG_MD_COMMENT = 5,
};
enum : uint32_t {
    CN_CN_NEXT = 0,
    CN_COMPOSITION = 1,
    CN_TX_NAME = 2,
    CN_SI_SOURCE = 3,
    CN_CC_CONVERSION = 4,
    CN_DATA = 5,
    CN_MD_UNIT = 6,
    CN_MD_COMMENT = 7,
};
enum : uint32_t { CC_TX_NAME = 0, CC_MD_UNIT = 1, CC_MD_COMMENT = 2, CC_CC_INVERSE = 3, CC_REF_FIRST = 4 };
enum : uint32_t { HL_DL_FIRST = 0 };
enum : uint32_t { DL_DL_NEXT = 0, DL_DATA_FIRST = 1 };
enum : uint32_t { SR_SR_NEXT = 0, SR_DATA = 1 };
enum : uint32_t { AT_AT_NEXT = 0, AT_TX_FILENAME = 1, AT_TX_MIMETYPE = 2, AT_MD_COMMENT = 3 };
enum : uint32_t { EV_EV_NEXT = 0 };

// Flag and code values used by this program.
constexpr uint8_t M4_TIME_FLAG_LOCAL = 0x01;         // fh/hd_time_flags bit 0: local time
constexpr uint8_t M4_TIME_FLAG_OFFSETS_VALID = 0x02; // bit 1: time-zone and DST offsets valid
constexpr uint16_t CG_FL_VLSD = 0x0001;
constexpr uint32_t CN_FL_ALL_INVALID = 0x0001;
constexpr uint32_t CN_FL_INVALBIT_USED = 0x0002;
constexpr uint32_t CN_FL_VALRANGE_OK = 0x0008;
constexpr uint32_t CN_FL_MONOTONOUS = 0x0800;
constexpr uint8_t CN_TYPE_FIXED = 0, CN_TYPE_VLSD = 1, CN_TYPE_MASTER = 2, CN_TYPE_VIRTUAL_MASTER = 3, CN_TYPE_SYNC = 4,
                  CN_TYPE_MAX_LENGTH = 5, CN_TYPE_VIRTUAL_DATA = 6;
constexpr uint8_t CN_SYNC_NONE = 0, CN_SYNC_TIME = 1;
constexpr uint8_t CN_DT_UINT_LE = 0, CN_DT_UINT_BE = 1, CN_DT_SINT_LE = 2, CN_DT_SINT_BE = 3, CN_DT_FLOAT_LE = 4,
                  CN_DT_FLOAT_BE = 5;
// CANopen time: 6 bytes, milliseconds since midnight (28 bits and 4 reserved ones), then days since 1984-01-01.
constexpr uint8_t CN_DT_CANOPEN_TIME = 14;
constexpr uint8_t SR_FL_INVALIDATION_BYTES = 0x01;
constexpr uint16_t AT_FL_EMBEDDED = 0x0001, AT_FL_COMPRESSED = 0x0002, AT_FL_MD5_VALID = 0x0004;
constexpr uint8_t CC_TYPE_IDENTITY = 0, CC_TYPE_LINEAR = 1, CC_TYPE_RATIONAL = 2, CC_TYPE_FORMULA = 3,
                  CC_TYPE_N2N_INTERPOL = 4, CC_TYPE_N2N = 5, CC_TYPE_N2T = 7;
constexpr uint16_t HL_FL_EQUAL_LENGTH = 0x0001;
constexpr uint8_t DL_FL_EQUAL_LENGTH = 0x01;
constexpr uint8_t M4_ZIP_DEFLATE = 0;           // dz_zip_type / hl_zip_type: deflate only
constexpr uint8_t M4_ZIP_TRANSPOSE_DEFLATE = 1; // transposition, then deflate
constexpr uint32_t M4_MIN_DL_SLOTS = 5;

// id_file of a finished file, and of a file whose writer has not (yet) finished it; id_unfin_flags then names
// what a reader would have to repair.
constexpr char M4_ID_FINISHED[] = "MDF     ";
constexpr char M4_ID_UNFINISHED[] = "UnFinMF ";
constexpr uint16_t M4_UNFIN_CG_CYCLES = 0x0001; // cg_cycle_count (and ca cycle counts) not yet written back
constexpr uint16_t M4_UNFIN_SR_CYCLES = 0x0002; // sr_cycle_count not yet written back
constexpr uint16_t M4_UNFIN_DT_LENGTH = 0x0004; // length of the last DT block
constexpr uint16_t M4_UNFIN_RD_LENGTH = 0x0008; // length of the last RD block
constexpr uint16_t M4_UNFIN_DL = 0x0010;        // last DL of each list
// What a writer of data groups leaves open until its streams are closed.
constexpr uint16_t M4_UNFIN_WRITING = M4_UNFIN_CG_CYCLES | M4_UNFIN_DT_LENGTH | M4_UNFIN_DL;
// What a sample reduction leaves open until its stream is closed.
constexpr uint16_t M4_UNFIN_REDUCING = M4_UNFIN_SR_CYCLES | M4_UNFIN_RD_LENGTH | M4_UNFIN_DL;

// The 24-byte block header.
struct m4BlockHeader {
    uint16_t hdr_hdr;
    uint16_t hdr_id;
    uint32_t hdr_reserved;
    uint64_t hdr_len;
    uint64_t hdr_links;
};

// Identification block, bytes 0 to 63 of the file.
struct m4IDRecord {
    char id_file[8];
    char id_vers[8];
    char id_prog[8];
    uint8_t id_reserved1[4];
    uint16_t id_ver;
    uint8_t id_reserved2[30];
    uint16_t id_unfin_flags;
    uint16_t id_custom_unfin_flags;
};

struct m4HDRecord {
    uint64_t hd_start_time_ns;
    int16_t hd_tz_offset_min;
    int16_t hd_dst_offset_min;
    uint8_t hd_time_flags;
    uint8_t hd_time_class;
    uint8_t hd_flags;
    uint8_t hd_reserved;
    double hd_start_angle_rad;
    double hd_start_distance_m;
};

struct m4FHRecord {
    uint64_t fh_time_ns;
    int16_t fh_tz_offset_min;
    int16_t fh_dst_offset_min;
    uint8_t fh_time_flags;
    uint8_t fh_reserved[3];
};

struct m4DGRecord {
    uint8_t dg_rec_id_size;
    uint8_t dg_reserved[7];
};

struct m4CGRecord {
    uint64_t cg_record_id;
    uint64_t cg_cycle_count;
    uint16_t cg_flags;
    uint16_t cg_path_separator;
    uint8_t cg_reserved[4];
    uint32_t cg_data_bytes;
    uint32_t cg_inval_bytes;
};

struct m4CNRecord {
    uint8_t cn_type;
    uint8_t cn_sync_type;
    uint8_t cn_data_type;
    uint8_t cn_bit_offset;
    uint32_t cn_byte_offset;
    uint32_t cn_bit_count;
    uint32_t cn_flags;
    uint32_t cn_inval_bit_pos;
    uint8_t cn_precision;
    uint8_t cn_reserved;
    uint16_t cn_attachment_count;
    double cn_val_range_min;
    double cn_val_range_max;
    double cn_limit_min;
    double cn_limit_max;
    double cn_limit_ext_min;
    double cn_limit_ext_max;
};

struct m4CCRecord {
    uint8_t cc_type;
    uint8_t cc_precision;
    uint16_t cc_flags;
    uint16_t cc_ref_count;
    uint16_t cc_val_count;
    double cc_phy_range_min;
    double cc_phy_range_max;
};

struct m4SIRecord {
    uint8_t si_type;
    uint8_t si_bus_type;
    uint8_t si_flags;
    uint8_t si_reserved[5];
};

struct m4CARecord {
    uint8_t ca_type;
    uint8_t ca_storage;
    uint16_t ca_ndim;
    uint32_t ca_flags;
    int32_t ca_byte_offset_base;
    uint32_t ca_inval_bit_pos_base;
};

struct m4CHRecord {
    uint32_t ch_element_count;
    uint8_t ch_type;
    uint8_t ch_reserved[3];
};

struct m4EVRecord {
    uint8_t ev_type;
    uint8_t ev_sync_type;
    uint8_t ev_range_type;
    uint8_t ev_cause;
    uint8_t ev_flags;
    uint8_t ev_reserved[3];
    uint32_t ev_scope_count;
    uint16_t ev_attachment_count;
    uint16_t ev_creator_index;
    int64_t ev_sync_base_value;
    double ev_sync_factor;
};

struct m4ATRecord {
    uint16_t at_flags;
    uint16_t at_creator_index;
    uint8_t at_reserved[4];
    uint8_t at_md5_checksum[16];
    uint64_t at_original_size;
    uint64_t at_embedded_size;
};

struct m4SRRecord {
    uint64_t sr_cycle_count;
    double sr_interval;
    uint8_t sr_sync_type;
    uint8_t sr_flags;
    uint8_t sr_reserved[6];
};

struct m4HLRecord {
    uint16_t hl_flags;
    uint8_t hl_zip_type;
    uint8_t hl_reserved[5];
};

struct m4DLRecord {
    uint8_t dl_flags;
    uint8_t dl_reserved[3];
    uint32_t dl_count;
};

struct m4DZRecord {
    uint16_t dz_org_block_type;
    uint8_t dz_zip_type;
    uint8_t dz_reserved;
    uint32_t dz_zip_parameter;
    uint64_t dz_org_data_length;
    uint64_t dz_data_length;
};

// The records are copied to and from the file as they lie in memory: no padding, exact sizes.
#define M4_RECORD_SIZE(T, n) static_assert(sizeof(T) == (n) && std::is_standard_layout<T>::value, #T)
M4_RECORD_SIZE(m4BlockHeader, 24);
M4_RECORD_SIZE(m4IDRecord, 64);
M4_RECORD_SIZE(m4HDRecord, 32);
M4_RECORD_SIZE(m4FHRecord, 16);
M4_RECORD_SIZE(m4DGRecord, 8);
M4_RECORD_SIZE(m4CGRecord, 32);
M4_RECORD_SIZE(m4CNRecord, 72);
M4_RECORD_SIZE(m4CCRecord, 24);
M4_RECORD_SIZE(m4SIRecord, 8);
M4_RECORD_SIZE(m4CARecord, 16);
M4_RECORD_SIZE(m4CHRecord, 8);
M4_RECORD_SIZE(m4EVRecord, 32);
M4_RECORD_SIZE(m4ATRecord, 40);
M4_RECORD_SIZE(m4SRRecord, 24);
M4_RECORD_SIZE(m4HLRecord, 8);
M4_RECORD_SIZE(m4DLRecord, 8);
M4_RECORD_SIZE(m4DZRecord, 24);
#undef M4_RECORD_SIZE
static_assert(offsetof(m4IDRecord, id_ver) == 28 && offsetof(m4IDRecord, id_unfin_flags) == 60, "id layout");
static_assert(offsetof(m4CGRecord, cg_cycle_count) == 8 && offsetof(m4CGRecord, cg_data_bytes) == 24, "cg layout");
static_assert(offsetof(m4CNRecord, cn_val_range_min) == 24 && offsetof(m4CNRecord, cn_attachment_count) == 22,
              "cn layout");
static_assert(offsetof(m4DZRecord, dz_zip_parameter) == 4 && offsetof(m4DZRecord, dz_data_length) == 16, "dz layout");
