// The window when memory for the preview runs out halfway through a refresh:
// the error is shown, and the chart goes on following the controls. The
// whole test process's allocator is interposed (ResourceSeams.h), so the
// preview's buffers can be refused without a hook in the window.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "AlertRecorder.h"
#include "EventWait.h"
#include "FakeBass.h"
#include "ResourceSeams.h"
#include "TChart.h"
#include "TFastLineSeries.h"
#include "TForm1.h"
#include "TAdvSpinEdit.h"
#include "TScrollBar.h"

namespace {

// Larger than anything the toolkit allocates while the preview length
// changes, smaller than one trace of the preview at 32768 steps (256 KB).
constexpr std::size_t kPreviewBufferBytes = 128 * 1024;
constexpr int kLongestPreview = 32768;

TEST(PreviewFailure, ARefreshThatRunsOutOfMemoryLeavesTheChartFollowingTheControls) {
  fakebass::Reset();
  AlertRecorder alerts;
  auto form = std::make_unique<TForm1>();
  TForm1& f = *form;
  {
    const seams::LargeAllocationRefused refused(kPreviewBufferBytes);
    QTest::keyClick(f.sbChartSamplesCnt, Qt::Key_End);
    ASSERT_TRUE(refused.Refused()) << "the refresh took no large buffer";
  }
  ASSERT_TRUE(WaitFor([&] { return !alerts.shown.empty(); })) << "the failure was not shown";

  ASSERT_EQ(f.sbChartSamplesCnt->Position(), kLongestPreview);
  const int requests = f.Chart1->RepaintRequestCount();
  f.seFreq1->setText("220");
  EXPECT_GT(f.Chart1->RepaintRequestCount(), requests) << "the chart no longer asks to be repainted";
  for (const TFastLineSeries* series : f.Series) EXPECT_EQ(series->Count(), kLongestPreview);
}

}  // namespace
