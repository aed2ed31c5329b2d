// Thrown by CDataExchange::Fail and caught by UpdateData: the later exchanges of the pass do not
// run.
#pragma once

namespace dk {

struct DdxFailure {};

}  // namespace dk
