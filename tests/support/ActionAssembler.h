#pragma once

#include <QByteArray>
#include <QString>

// Action bytecode from a short text, for test movies. Statements end at ';' or a line end:
//   push "text" 12 1.5 f:1.5 true null undefined r:1 c:0   (int, double, float, register, pool)
//   name:                      a label; jump name / if name branch to it
//   pool "a" "b"; store 1; gotoframe 3; gotolabel "x"; settarget "x"; geturl "u" "w";
//   geturl2 0; waitforframe 5 1; waitforframe2 1; gotoframe2 1 [bias]
//   function "name" "p1" "p2" { ... }       function2 "name" regs flags "1:p1" "0:p2" { ... }
//   with { ... }     try "e" { ... } catch { ... } finally { ... }   (try r:1 catches to a
//   register) raw 0x96 "bytes"  and every plain action by name (add2, trace, getvar, callmethod,
//   ...).
// Returns the records without the closing 0; an unknown word aborts the test with qFatal.
namespace ActionAssembler {
QByteArray assemble(const QString &source);
}
