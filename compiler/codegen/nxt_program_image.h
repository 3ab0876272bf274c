// The NXT program image: the file that an NXT or TETRIX brick runs. It reads the compiled code
// segments through the task and subroutine tables and the constant pool, and lays out a 200-byte
// header ("VeltraNXT" and the version 798) before the body: the body length, an offset table with
// one entry per task slot and per subroutine up to the highest used one, the pool, then each
// segment's code back to back. Every offset is a 16-bit field, so the builder refuses a body that
// would not fit them rather than wrapping, and reports a buffer it cannot get instead of
// writing nowhere.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CCodeSegment;

class CNxtImageBuilder {
  public:
    static constexpr int kHeaderSize = 200;
    static constexpr int kImageVersion = 798;
    static constexpr int kGrowthStep = 2000;

    // Empty buffer; the byte order comes from the current platform descriptor.
    CNxtImageBuilder();
    virtual ~CNxtImageBuilder();
    CNxtImageBuilder(const CNxtImageBuilder&) = delete;
    CNxtImageBuilder& operator=(const CNxtImageBuilder&) = delete;

    // Lays out the body from the task and subroutine tables and the constant pool and puts the
    // header in front. False, with GetErrorText, when the image does not fit its 16-bit fields or
    // its buffer cannot be had; the buffer is then empty.
    bool Build();
    // Header bytes 16 to 199: zero apart from the version 798, low byte first.
    void FinishHeader();

    const uint8_t* GetBuffer() const { return buffer.empty() ? nullptr : buffer.data(); }
    int32_t GetLength() const { return nLength; }
    const std::string& GetErrorText() const { return strError; }

    // Test seam: a capacity above the limit cannot be had (0: no limit).
    static void SetCapacityLimitForTests(int32_t nLimit);

  private:
    // Dropped outside the buffer.
    void PutByte(int32_t nPosition, uint8_t b);
    // False (and the image failed) when the value does not fit 16 bits.
    bool Write16(int32_t nValue, int32_t nPosition);
    bool Reserve(int32_t nCapacity);
    bool Grow(int32_t n);
    void Append(uint8_t b);
    bool Fail(const std::string& strText);
    bool AppendSegment(CCodeSegment* pSegment, int32_t nTablePosition);

    std::vector<uint8_t> buffer; // its size is the capacity
    int32_t nLength = 0;
    int32_t nTaskCount = 0;
    int32_t nSubroutineCount = 1;
    int32_t nLowByteOffset = 0;
    int32_t nHighByteOffset = 1;
    bool bFailed = false;
    std::string strError;
};

// A segment's code bytes, instruction by instruction in list order.
std::vector<uint8_t> GetSegmentCodeBytes(const CCodeSegment& segment);

// The image of the compiled program as the NXT download sends it: the tables filled from the
// program, the image built and its header finished. False with the builder's text when it fails
// or no program was compiled.
bool MakeNxtProgramImage(std::vector<uint8_t>& image, std::string& strError);

// The RCX download's bytes in its order: every segment after its nested ones, tasks and
// subroutines only, empty ones left out; one block per segment.
struct RcxSegmentImage {
    std::string strName;
    bool bTask = false;
    int32_t nNumber = 0;
    std::vector<uint8_t> bytes;
};
std::vector<RcxSegmentImage> CollectRcxSegmentImages();

// The file the NXT download would write, beside the source: the robot form of the source's name
// with "rxe" in its folder.
std::string GetExecutableFilePathOnPC(const std::string& strSourcePath);
// With "CreateExecutableFileOnPC" on, after a successful compile for NXT or TETRIX, the program
// image is written there (atomically). False with a text when it could not be; true when written
// or not asked for.
bool WriteExecutableFileOnPC(const std::string& strSourcePath, std::string& strError);
