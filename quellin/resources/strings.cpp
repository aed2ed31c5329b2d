/*
 * A switch serves as the string table; CMyDlg::OnInitDialog asks it for 101.
 */
#include "quellin/resources/strings.h"

namespace quellin {

std::string LoadString(int id) {
  switch (id) {
    case 101:
      return "关于 Quellin(&A)...";
    default:
      return "";
  }
}

}  // namespace quellin
