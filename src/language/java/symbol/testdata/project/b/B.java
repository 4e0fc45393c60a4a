package b;

import a.A;
import org.lib.*;
import zz.top.Thing;

class B {
}
