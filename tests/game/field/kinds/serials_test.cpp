// The field objects' serials: the shared counter hands out one value per
// object and wraps after 256.
#include <gtest/gtest.h>

#include "sym/field.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kSerial = 0xAD;

class FieldObjectSerialTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
};

TEST_F(FieldObjectSerialTest, ObjectsTakeTheCounterInTurnAndItWrapsAfter256) {
    put8(sym::field::field_object_serial_counter, 0x37);
    for (uint32_t i = 0; i < 256; i++) {
        const uint32_t process = kProcess + 0x100 * i;
        call(sym::field::field_object_assign_serial, {process});
        ASSERT_EQ(get8(process + kSerial), (0x37 + i) & 0xFF) << i;
        ASSERT_EQ(call(sym::field::field_object_get_serial, {process}), (0x37 + i) & 0xFFu) << i;
    }
    EXPECT_EQ(get8(sym::field::field_object_serial_counter), 0x37);
    EXPECT_EQ(get8(kProcess + 0x100 * 255 + kSerial), 0x36);
}

TEST_F(FieldObjectSerialTest, AnObjectWithoutASerialAnswersItsRecordByte) {
    EXPECT_EQ(call(sym::field::field_object_get_serial, {kProcess}), 0u);
    put8(kProcess + kSerial, 0xFE);
    EXPECT_EQ(call(sym::field::field_object_get_serial, {kProcess}), 0xFEu);
}

}  // namespace
