package p;
import static org.mockito.Mockito.*;
import org.junit.*;
import static org.junit.Assert.*;
import java.util.List;
public class T {}
