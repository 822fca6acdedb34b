// Threads that each make their own objects and ask for their type information at the
// same moment (as the Python client does on first attribute access) get one
// description per interface, complete on every thread.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "kelda/control/classes.h"
#include "kelda/platform/automation/com.h"

namespace kelda {
namespace {

struct Seen {
  std::vector<ITypeInfo*> infos;  // one per creatable class, in the class list's order
  std::vector<uint16_t> functions;
};

Seen askEveryClass(std::latch& start) {
  size_t count = 0;
  const automation::ClassEntry* classes = creatableClasses(count);
  std::vector<IDispatch*> objects;  // each holds the reference create() gave
  for (size_t i = 0; i < count; ++i)
    objects.push_back(static_cast<IDispatch*>(classes[i].create()));
  start.arrive_and_wait();
  Seen seen;
  for (IDispatch* object : objects) {
    ITypeInfo* info = nullptr;
    TYPEATTR* attr = nullptr;
    if (object->GetTypeInfo(0, 0, &info) == S_OK && info->GetTypeAttr(&attr) == S_OK) {
      seen.functions.push_back(attr->cFuncs);
      info->ReleaseTypeAttr(attr);
    }
    seen.infos.push_back(info);
    if (info) info->Release();
    object->Release();
  }
  return seen;
}

TEST(TypeInfoThreads, ObjectsOnFourThreadsShareOneDescriptionPerInterface) {
  constexpr int kThreads = 4;
  std::latch start(kThreads);
  std::vector<Seen> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { seen[t] = askEveryClass(start); });
  for (std::thread& t : threads) t.join();
  size_t count = 0;
  creatableClasses(count);
  ASSERT_EQ(seen[0].infos.size(), count);
  ASSERT_EQ(seen[0].functions.size(), count);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_NE(seen[0].infos[i], nullptr) << i;
    EXPECT_GT(seen[0].functions[i], 0) << i;
  }
  for (int t = 1; t < kThreads; ++t) {
    EXPECT_EQ(seen[t].infos, seen[0].infos) << "thread " << t;
    EXPECT_EQ(seen[t].functions, seen[0].functions) << "thread " << t;
  }
}

}  // namespace
}  // namespace kelda
