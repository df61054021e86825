"""Every refused input raises SorvenatError (a ValueError) with the
identifier the other interfaces raise and a message in Python's terms
(0-based indices, the arguments' Python names), the inputs unchanged."""

import pickle

import numpy as np
import pytest

import sorvenat

nan, inf = np.nan, np.inf
ones23 = np.ones((2, 3))


def with_value(shape, index, value):
    a = np.ones(shape, np.result_type(value, 1.0))
    a[index] = value
    return a


CASES = [
    # eig: the data's form
    (sorvenat.eig, ([1, 2j], [1, 1], 1.0), {}, "sorvenat:notRealFullDouble", "d is complex"),
    (sorvenat.eig, ([1, 2], ["a", "b"], 1.0), {}, "sorvenat:notRealFullDouble", "z is text"),
    (sorvenat.eig, ([1, 2], [1, 2], object()), {}, "sorvenat:notRealFullDouble", "rho is"),
    (sorvenat.eig, ([1, 2], [1, 2], 1j), {}, "sorvenat:notRealFullDouble", "rho is complex"),
    (sorvenat.eig, (1.0, 1.0, 1.0), {}, "sorvenat:dNotVector", "d is a scalar"),
    (sorvenat.eig, ([1, 2], [1, 2, 3], 1.0), {}, "sorvenat:sizeMismatch", "z has shape (3,)"),
    (sorvenat.eig, (ones23, ones23, []), {}, "sorvenat:rhoEmpty", "shape (2,)"),
    (sorvenat.eig, (ones23, ones23, [1, 2, 3]), {}, "sorvenat:rhoSizeMismatch",
     "rho has shape (3,)"),
    (sorvenat.eig, ([1, 2], [1, 1], 1.0), {"threads": 0}, "sorvenat:invalidArgument",
     "threads is 0"),
    (sorvenat.eig, ([1, 2], [1, 1], 1.0), {"threads": "4"}, "sorvenat:invalidArgument",
     "threads is '4'"),
    (sorvenat.eig, ([1, 2], [1, 1], 1.0), {"threads": True}, "sorvenat:invalidArgument",
     "threads is True"),
    # eig: the values, named where they are
    (sorvenat.eig, ([1, nan], [1, 1], 1.0), {}, "sorvenat:notFinite", "d[1] is nan"),
    (sorvenat.eig, (ones23, with_value((2, 3), (1, 2), inf), 1.0), {}, "sorvenat:notFinite",
     "z[1, 2] is inf"),
    (sorvenat.eig, ([1, 2], [1, 1], -inf), {}, "sorvenat:notFinite", "rho is -inf"),
    (sorvenat.eig, (np.zeros(46341), np.zeros(46341), 1.0), {}, "sorvenat:orderTooLarge",
     "n = 46341"),
    (sorvenat.eig, ([1, 2], [1e200, 1.0], 1e200), {}, "sorvenat:rankOneOverflow", "overflows"),
    (sorvenat.eig, (ones23, with_value((2, 3), (1, 0), 1e300), 1.0), {},
     "sorvenat:rankOneOverflow", "(page (1,))"),
    # eig with a complex z: d and rho real, z's parts named
    (sorvenat.eig, ([1, 2j], [1j, 1], 1.0), {}, "sorvenat:notRealFullDouble",
     "only z is complex"),
    (sorvenat.eig, ([1, 2], [1j, 1], 1j), {}, "sorvenat:notRealFullDouble", "expected real rho"),
    (sorvenat.eig, ([1, 2], np.array([1j, complex(1, inf)]), 1.0), {}, "sorvenat:notFinite",
     "z[1].imag is inf"),
    (sorvenat.eig, ([1, 2], [1e200j, 1.0], 1e200), {}, "sorvenat:rankOneOverflow",
     "sum(abs(z)**2)"),
    # arrow_eig: the checks of eig, alpha in rho's place
    (sorvenat.arrow_eig, ([1, 2j], [1, 1], 1.0), {}, "sorvenat:notRealFullDouble",
     "d is complex"),
    (sorvenat.arrow_eig, ([1, 2], [1j, 1], 0.5j), {}, "sorvenat:notRealFullDouble",
     "alpha is complex"),
    (sorvenat.arrow_eig, ([1, 2], ["a", "b"], 1.0), {}, "sorvenat:notRealFullDouble",
     "z is text"),
    (sorvenat.arrow_eig, (1.0, 1.0, 1.0), {}, "sorvenat:dNotVector", "d is a scalar"),
    (sorvenat.arrow_eig, ([1, 2], [1, 2, 3], 1.0), {}, "sorvenat:sizeMismatch",
     "z has shape (3,)"),
    (sorvenat.arrow_eig, (ones23, ones23, []), {}, "sorvenat:alphaEmpty", "alpha is empty"),
    (sorvenat.arrow_eig, (ones23, ones23, [1, 2, 3]), {}, "sorvenat:alphaSizeMismatch",
     "alpha has shape (3,)"),
    (sorvenat.arrow_eig, ([1, nan], [1, 1], 1.0), {}, "sorvenat:notFinite", "d[1] is nan"),
    (sorvenat.arrow_eig, ([1, 2], [1, 1], nan), {}, "sorvenat:notFinite",
     "alpha is nan; expected finite values in d, z and alpha"),
    (sorvenat.arrow_eig, (ones23, with_value((2, 3), (1, 2), complex(nan, 1)), 1.0), {},
     "sorvenat:notFinite", "z[1, 2].real is nan"),
    (sorvenat.arrow_eig, (np.zeros(46340), np.zeros(46340), 1.0), {}, "sorvenat:orderTooLarge",
     "n = 46340"),
    (sorvenat.arrow_eig, ([1, 2], [1.0, complex(1.7e308, 1.7e308)], 1.0), {},
     "sorvenat:rankOneOverflow", "abs(z[1]) overflows"),
    (sorvenat.arrow_eig, ([1, 2], [1, 1], 1.0), {"threads": 0}, "sorvenat:invalidArgument",
     "threads is 0"),
    # exact: its strict data
    (sorvenat.exact, ([1, 2], [1j, 1], 1.0), {}, "sorvenat:notRealFullDouble", "z is complex"),
    (sorvenat.exact, ([1, 1, 2], [1, 1, 1], 1.0), {}, "sorvenat:dNotAscending",
     "d[1] = 1 is not above d[0] = 1"),
    (sorvenat.exact, ([1, 2, 3], [1, 1, 1], 0.0), {}, "sorvenat:rhoNotPositive", "rho = 0"),
    (sorvenat.exact, ([1, 2, 3], [1, 0, 1], 1.0), {}, "sorvenat:zeroWeight", "z[1] is zero"),
    (sorvenat.exact, ([[1, 2], [2, 1]], [[1, 1], [1, 1]], 1.0), {}, "sorvenat:dNotAscending",
     "(page (1,))"),
    (sorvenat.exact, ([1, 2], [1, nan], 1.0), {}, "sorvenat:notFinite", "z[1] is nan"),
    # update: shapes, values, the basis and the terms
    (sorvenat.update, (ones23, np.eye(3), np.ones(3), 1.0), {}, "sorvenat:lambda0NotVector",
     "w0 has shape (2, 3)"),
    (sorvenat.update, (np.ones(3), np.eye(3)[:, :2], np.ones(3), 1.0), {},
     "sorvenat:sizeMismatch", "U0 has shape (3, 2)"),
    (sorvenat.update, (np.ones(3), np.eye(3), np.ones(2), 1.0), {}, "sorvenat:sizeMismatch",
     "V has shape (2,)"),
    (sorvenat.update, (np.ones(3), np.eye(3), np.ones((3, 1, 1)), 1.0), {},
     "sorvenat:tooManyDimensions", "V has shape (3, 1, 1)"),
    (sorvenat.update, (np.ones(3), np.eye(3), np.ones((3, 2)), []), {}, "sorvenat:rhoEmpty",
     "2 values"),
    (sorvenat.update, (np.ones(3), np.eye(3), np.ones((3, 2)), [1, 2, 3]), {},
     "sorvenat:rhoSizeMismatch", "k = 2"),
    (sorvenat.update, (np.ones(3), np.eye(3), np.ones(3) * 1j, 1.0), {},
     "sorvenat:notRealFullDouble", "V is complex"),
    (sorvenat.update, (np.ones(3), np.eye(3), np.ones(3), 1j), {},
     "sorvenat:notRealFullDouble", "rho is complex"),
    (sorvenat.update, (np.ones(3), with_value((3, 3), (1, 2), nan), np.ones(3), 1.0), {},
     "sorvenat:notFinite", "U0[1, 2] is nan"),
    (sorvenat.update, (np.ones(3), np.diag([1.0, 2.0, 1.0]), np.ones(3), 1.0), {},
     "sorvenat:notOrthonormal", "U0[:, 1] has norm 2"),
    (sorvenat.update, (np.ones(2), np.eye(2), [[1e300, 1.0], [1.0, 1.0]], [1.0, 1e10]), {},
     "sorvenat:rankOneOverflow", "rho[0]"),
    (sorvenat.update, (np.ones(2), np.eye(2), [1.0, 1.0], 1.0), {"threads": -2},
     "sorvenat:invalidArgument", "threads is -2"),
]


@pytest.mark.parametrize("function,args,kwargs,identifier,fragment", CASES)
def test_refused_with_identifier_and_message(function, args, kwargs, identifier, fragment):
    arrays = [a for a in args if isinstance(a, np.ndarray)]
    before = [a.copy() for a in arrays]
    with pytest.raises(sorvenat.SorvenatError) as raised:
        function(*args, **kwargs)
    assert raised.value.identifier == identifier
    assert fragment in str(raised.value)
    assert isinstance(raised.value, ValueError)
    for a, b in zip(arrays, before):
        assert np.array_equal(a, b, equal_nan=True)


def test_error_class():
    assert issubclass(sorvenat.SorvenatError, ValueError)
    assert sorvenat.SorvenatError.__module__ == "sorvenat"
    assert sorvenat.SorvenatError("by hand").identifier == ""
    with pytest.raises(sorvenat.SorvenatError) as raised:
        sorvenat.eig([1.0], [nan], 1.0)
    copy = pickle.loads(pickle.dumps(raised.value))
    assert copy.identifier == "sorvenat:notFinite" and str(copy) == str(raised.value)
