// The base behaviour of the contract classes as a C++ machine sees it. The
// slot order itself is proven by slot_order_host.c, which calls by number.
#include "framework/machine_interface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace pi = velk::plugin_interface;

namespace {

int g_destroyed = 0;

class Plain final : public pi::Machine<Plain> {
 public:
  Plain() { values = cells_; }
  ~Plain() { ++g_destroyed; }
  int32_t cells_[2] = {3, 4};
};

TEST(Contract, BaseSlotsKeepTheirDefaultAnswers) {
  Plain m;
  EXPECT_EQ(m.StateSize(), 0);
  char text[8] = "keep";
  EXPECT_FALSE(m.DescribeParameter(text, 0, 1));
  EXPECT_STREQ(text, "keep");
  EXPECT_FALSE(m.ReservedB(1));
  EXPECT_FALSE(m.ReservedE(1, 2, 3));
  float l[2] = {1, 2}, r[2] = {3, 4};
  m.Process(l, r, 2, 1);  // the base does nothing
  EXPECT_EQ(l[1], 2.0f);
  EXPECT_EQ(r[0], 3.0f);
  EXPECT_EQ(m.host, nullptr);
}

TEST(Contract, SlotZeroDestroysAndFreesOnlyWithBitZero) {
  // Flag 0: destroyed in place, the memory stays the caller's.
  alignas(Plain) unsigned char storage[sizeof(Plain)];
  pi::CMachineInterface* in_place = new (storage) Plain;
  g_destroyed = 0;
  in_place->Destroy(0);
  EXPECT_EQ(g_destroyed, 1);
  // Flag 1 (and any odd flag): destroyed and freed (the sanitizer checks the free).
  pi::CMachineInterface* heap = new Plain;
  heap->Destroy(3);
  EXPECT_EQ(g_destroyed, 2);
}

TEST(Contract, LayoutOfTheMachineObject) {
  Plain m;
  // The table of virtual operations first, then values, then host.
  auto* base = reinterpret_cast<unsigned char*>(static_cast<pi::CMachineInterface*>(&m));
  int32_t* values;
  std::memcpy(&values, base + sizeof(void*), sizeof values);
  EXPECT_EQ(values, m.cells_);
  EXPECT_EQ(sizeof(pi::CMachineInterface), 3 * sizeof(void*));
}

}  // namespace
